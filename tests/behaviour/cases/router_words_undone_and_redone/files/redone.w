(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net VCC 
 (wire (path BOTTOM 100  2000 6060 2000 7000)
    (net VCC ))
 (wire (path TOP 100  4600 6010 4600 6190 12190 6190
     13290 7290 13290 7320 14220 8250 14500 8250)
    (net VCC ))
 (wire (path TOP 100  4600 6010 4600 6190 2410 6190
     2280 6060 2000 6060)
    (net VCC ))
 (wire (path TOP 100  4600 6010 4600 5000)
    (net VCC ))
   (via via_round_30 2000 6060 (net VCC )
    (attr test))
# Net GND 
 (wire (path TOP 100  2000 9099 2000 8000)
    (net GND ))
 (wire (path TOP 100  4390 10199 4570 10199 4570 9250
     7070 6750 11500 6750)
    (net GND ))
 (wire (path TOP 100  4390 10199 4570 10199 4570 10400
     5000 10400)
    (net GND ))
 (wire (path TOP 100  4390 10199 3100 10199 2000 9099)
    (net GND ))
   (via via_round_30 2000 9099 (net GND )
    (attr test))
# Net SIG1 
 (wire (path TOP 100  12145 7750 11500 7750)
    (net SIG1 ))
 (wire (path TOP 100  12145 7750 13075 8680 14898 8680
     15210 8368 15210 6750 13460 5000 5400 5000)
    (net SIG1 ))
   (via via_round_30 12145 7750 (net SIG1 )
    (attr test))
# Net SIG2 
 (wire (path TOP 100  8250 7250 11500 7250)
    (net SIG2 ))
 (wire (path TOP 100  8250 7250 7400 7250 5050 9600
     5000 9600)
    (net SIG2 ))
   (via via_round_30 8250 7250 (net SIG2 )
    (attr test))
)
