(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net VCC 
 (wire (path TOP 100  14330 8320 14330 9980 1390 9980
     1390 7000 2000 7000)
    (net VCC ))
 (wire (path TOP 100  4400 5250 2000 5250 2000 7000)
    (net VCC ))
# Net GND 
 (wire (path TOP 100  4750 10400 2300 10400)
    (net GND ))
 (wire (path BOTTOM 100  2300 10400 2000 10400 2000 8000)
    (net GND ))
 (wire (path TOP 100  11150 6820 4760 6820 4760 8000
     2000 8000)
    (net GND ))
   (via via_round_30 2300 10400 (net GND ))
# Net SIG1 
 (wire (path TOP 100  11850 7680 12210 7680 12210 5070
     5600 5070)
    (net SIG1 ))
# Net SIG2 
 (wire (path TOP 100  11150 7320 5070 7320 5070 9400)
    (net SIG2 ))
)
