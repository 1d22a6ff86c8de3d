(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net VCC 
 (wire (path TOP 100  4400 5250 2000 5250 2000 7000)
    (net VCC ))
 (wire (path TOP 100  14150 8180 13290 8180 13290 4390
     4800 4390 4800 4750)
    (net VCC ))
# Net GND 
 (wire (path TOP 100  4750 10200 2000 10200 2000 8000)
    (net GND ))
 (wire (path TOP 100  11850 6820 12030 6820 12030 10200
     5250 10200)
    (net GND ))
# Net SIG1 
 (wire (path TOP 100  11150 7680 5600 7680 5600 5250)
    (net SIG1 ))
# Net SIG2 
 (wire (path TOP 100  11150 7180 10790 7180 10790 6320
     12390 6320 12390 10960 1390 10960 1390 7570
     4750 7570 4750 9400)
    (net SIG2 ))
)
