(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net VCC 
 (wire (path TOP 100  14500 8250 13290 8250 13290 6190
     4600 6190)
    (net VCC ))
 (wire (path BOTTOM 100  2000 7000 2000 6060)
    (net VCC ))
 (wire (path TOP 100  4600 5000 4600 6190)
    (net VCC ))
 (wire (path TOP 100  4600 6190 2000 6190 2000 6060)
    (net VCC ))
   (via via_round_30 2000 6060 (net VCC ))
# Net GND 
 (wire (path TOP 100  4570 10199 4570 6750 11500 6750)
    (net GND ))
 (wire (path TOP 100  5000 10400 5000 10199 4570 10199)
    (net GND ))
 (wire (path TOP 100  2000 8000 2000 10199 4570 10199)
    (net GND ))
# Net SIG1 
 (wire (path TOP 100  11500 7750 12390 7750 12390 8680
     15210 8680 15210 5000 5400 5000)
    (net SIG1 ))
# Net SIG2 
 (wire (path TOP 100  11500 7250 5000 7250 5000 9600)
    (net SIG2 ))
)
