(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net VCC 
 (wire (path BOTTOM 100  2000 7000 1949 7000 1949 6239
     13849 6239 13849 8000)
    (net VCC ))
 (wire (path TOP 100  13849 8000 14500 8000 14500 8250)
    (net VCC ))
 (wire (path TOP 100  2000 7000 4600 7000 4600 5000)
    (net VCC ))
   (via via_round_30 13849 8000 (net VCC ))
# Net GND 
 (wire (path BOTTOM 100  2000 8000 2000 8051 8380 8051
     8380 7000)
    (net GND ))
 (wire (path TOP 100  8380 7000 11500 7000 11500 6750)
    (net GND ))
 (wire (path TOP 100  2000 8000 3510 8000 3510 10100
     5000 10100 5000 10400)
    (net GND ))
   (via via_round_30 8380 7000 (net GND ))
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
