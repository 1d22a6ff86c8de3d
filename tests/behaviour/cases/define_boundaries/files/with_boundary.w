(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net VCC 
 (wire (path TOP 100  14500 8250 14500 8700)
    (net VCC ))
 (wire (path TOP 100  4070 5000 2000 5000 2000 5350)
    (net VCC ))
 (wire (path BOTTOM 100  14500 8700 14500 5050 4070 5050
     4070 5000)
    (net VCC ))
 (wire (path TOP 100  2000 5350 2000 7000)
    (net VCC ))
 (wire (path TOP 100  2000 5350 4600 5350 4600 5000)
    (net VCC ))
   (via via_round_30 14500 8700 (net VCC ))
   (via via_round_30 4070 5000 (net VCC ))
# Net GND 
 (wire (path TOP 100  11500 6750 11500 6300)
    (net GND ))
 (wire (path TOP 100  2000 8580 2000 8000)
    (net GND ))
 (wire (path BOTTOM 100  11500 6300 11500 8580 2000 8580)
    (net GND ))
 (wire (path TOP 100  2000 8580 2280 8580 2280 10100
     5000 10100 5000 10400)
    (net GND ))
   (via via_round_30 11500 6300 (net GND ))
   (via via_round_30 2000 8580 (net GND ))
# Net SIG1 
 (wire (path TOP 100  11500 7750 12030 7750 12030 6011
     10699 6011 10699 5650)
    (net SIG1 ))
 (wire (path BOTTOM 100  10699 5650 5400 5650)
    (net SIG1 ))
 (wire (path TOP 100  5400 5650 5400 5000)
    (net SIG1 ))
   (via via_round_30 10699 5650 (net SIG1 ))
   (via via_round_30 5400 5650 (net SIG1 ))
# Net SIG2 
 (wire (path TOP 100  11500 7250 11500 7500 8471 7500
     8471 9599)
    (net SIG2 ))
 (wire (path BOTTOM 100  8471 9599 7720 9599 7720 9600)
    (net SIG2 ))
 (wire (path TOP 100  7720 9600 5000 9600)
    (net SIG2 ))
   (via via_round_30 8471 9599 (net SIG2 ))
   (via via_round_30 7720 9600 (net SIG2 ))
)
