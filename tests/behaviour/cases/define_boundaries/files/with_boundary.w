(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net VCC 
 (wire (path BOTTOM 100  2000 7000 2000 6290 12180 6290
     12180 8250)
    (net VCC ))
 (wire (path TOP 100  12180 8250 14500 8250)
    (net VCC ))
 (wire (path TOP 100  2000 7000 4600 7000 4600 5000)
    (net VCC ))
   (via via_round_30 12180 8250 (net VCC ))
# Net GND 
 (wire (path BOTTOM 100  2000 8000 8380 8000)
    (net GND ))
 (wire (path TOP 100  8380 8000 8380 6750 11500 6750)
    (net GND ))
 (wire (path TOP 100  2000 8000 2000 10400 5000 10400)
    (net GND ))
   (via via_round_30 8380 8000 (net GND ))
# Net SIG1 
 (wire (path TOP 100  11500 7750 12030 7750 12030 5650
     11500 5650)
    (net SIG1 ))
 (wire (path BOTTOM 100  11500 5650 5400 5650)
    (net SIG1 ))
 (wire (path TOP 100  5400 5650 5400 5000)
    (net SIG1 ))
   (via via_round_30 11500 5650 (net SIG1 ))
   (via via_round_30 5400 5650 (net SIG1 ))
# Net SIG2 
 (wire (path TOP 100  11500 7250 10750 7250)
    (net SIG2 ))
 (wire (path BOTTOM 100  10750 7250 5000 7250)
    (net SIG2 ))
 (wire (path TOP 100  5000 7250 5000 9600)
    (net SIG2 ))
   (via via_round_30 10750 7250 (net SIG2 ))
   (via via_round_30 5000 7250 (net SIG2 ))
)
