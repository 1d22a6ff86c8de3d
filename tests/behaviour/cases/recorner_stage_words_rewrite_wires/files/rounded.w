(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net VCC 
 (wire (path BOTTOM 100  2000 6060 2000 7000)
    (net VCC ))
 (wire (path TOP 100  4600 6190 12160 6190 14220 8250
     14500 8250)
    (net VCC ))
 (wire (path TOP 100  2000 6060 2130 6190 4600 6190)
    (net VCC ))
 (wire (path TOP 100  4600 6190 4600 5000)
    (net VCC ))
   (via via_round_30 2000 6060 (net VCC ))
# Net GND 
 (wire (path TOP 100  4570 10199 4749 10199 4950 10400
     5000 10400)
    (net GND ))
 (wire (path TOP 100  4570 10199 2500 10199)
    (net GND ))
 (wire (qarc TOP 100 2500 10199 2000 9699 2500 9699)
    (net GND ))
 (wire (path TOP 100  2000 9699 2000 8000)
    (net GND ))
 (wire (path TOP 100  4570 10199 4570 7250)
    (net GND ))
 (wire (qarc TOP 100 4570 7250 5070 6750 5070 7250)
    (net GND ))
 (wire (path TOP 100  5070 6750 11500 6750)
    (net GND ))
# Net SIG1 
 (wire (path TOP 100  11500 7750 12390 7750 13320 8680
     15210 8680 15210 5500)
    (net SIG1 ))
 (wire (qarc TOP 100 15210 5500 14710 5000 14710 5500)
    (net SIG1 ))
 (wire (path TOP 100  14710 5000 5400 5000)
    (net SIG1 ))
# Net SIG2 
 (wire (path TOP 100  11500 7250 5500 7250)
    (net SIG2 ))
 (wire (qarc TOP 100 5500 7250 5000 7750 5500 7750)
    (net SIG2 ))
 (wire (path TOP 100  5000 7750 5000 9600)
    (net SIG2 ))
)
