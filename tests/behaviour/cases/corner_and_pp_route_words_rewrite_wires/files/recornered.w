(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net VCC 
 (wire (path BOTTOM 100  2000 6060 2000 7000)
    (net VCC ))
 (wire (path TOP 100  4600 6190 12260 6190 13290 7220
     13290 7735 13805 8250 14500 8250)
    (net VCC ))
 (wire (path TOP 100  2000 6060 2130 6190 4600 6190)
    (net VCC ))
 (wire (path TOP 100  4600 6190 4600 5000)
    (net VCC ))
   (via via_round_30 2000 6060 (net VCC ))
# Net GND 
 (wire (path TOP 100  4570 10199 5000 10199 5000 10400)
    (net GND ))
 (wire (path TOP 100  4570 10199 4199 10199 2000 8000)
    (net GND ))
 (wire (path TOP 100  4570 10199 4570 7181 5001 6750
     11500 6750)
    (net GND ))
# Net SIG1 
 (wire (path TOP 100  11500 7750 12390 7750 13320 8680
     14974 8680 15210 8444 15210 6722 13488 5000
     5400 5000)
    (net SIG1 ))
# Net SIG2 
 (wire (path TOP 100  11500 7250 6175 7250 5000 8425
     5000 9600)
    (net SIG2 ))
)
