(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net VCC 
 (wire (path TOP 100  4600 6190 12160 6190 14220 8250
     14500 8250)
    (net VCC ))
 (wire (path BOTTOM 100  2000 6060 2000 7000)
    (net VCC ))
 (wire (path TOP 100  4600 6190 4600 5000)
    (net VCC ))
 (wire (path TOP 100  2000 6060 2130 6190 4600 6190)
    (net VCC ))
   (via via_round_30 2000 6060 (net VCC ))
# Net GND 
 (wire (path TOP 100  4570 10199 4570 6750 11500 6750)
    (net GND ))
 (wire (path TOP 100  4570 10199 4749 10199 4950 10400
     5000 10400)
    (net GND ))
 (wire (path TOP 100  4570 10199 2000 10199 2000 8000)
    (net GND ))
# Net SIG1 
 (wire (path TOP 100  11500 7750 12390 7750 13320 8680
     15210 8680 15210 5000 5400 5000)
    (net SIG1 ))
# Net SIG2 
 (wire (path TOP 100  11500 7250 5000 7250 5000 9600)
    (net SIG2 ))
)
