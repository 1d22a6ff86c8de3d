(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net VCC 
 (wire (path TOP 100  4400 6500 13110 6500 13110 8180
     14150 8180)
    (net VCC ))
 (wire (path TOP 100  2000 7000 4400 7000 4400 6500)
    (net VCC ))
 (wire (path TOP 100  4400 6500 4400 5250)
    (net VCC ))
# Net GND 
 (wire (path TOP 100  5250 10200 12210 10200 12210 6820
     11850 6820)
    (net GND ))
 (wire (path TOP 100  2000 8000 2000 10200 4750 10200)
    (net GND ))
# Net SIG1 
 (wire (path TOP 100  3000 4000 7000 4000 (trail_ext 110))
    (net SIG1 ))
 (wire (path TOP 100  3000 4150 7000 4150 (trail_ext 110))
    (net SIG1 ))
 (wire (path TOP 100  5600 4750 7160 4750)
    (net SIG1 ))
 (wire (path TOP 100  11150 7680 7210 7680 7210 4750
     7160 4750)
    (net SIG1 ))
 (wire (path TOP 100  7160 4750 7160 3800)
    (net SIG1 ))
# Net SIG2 
 (wire (path TOP 100  3000 12000 5000 12000)
    (net SIG2 ))
 (wire (path TOP 100  3000 12150 5000 12150)
    (net SIG2 ))
 (wire (path TOP 100  5000 12000 5000 12150)
    (net SIG2 ))
 (wire (path TOP 100  5000 12000 5430 12000)
    (net SIG2 ))
 (wire (path TOP 100  5000 12150 7000 12150)
    (net SIG2 ))
 (wire (path TOP 100  5250 9800 5430 9800 5430 12000)
    (net SIG2 ))
 (wire (path TOP 100  11850 7320 12030 7320 12030 9400
     5250 9400)
    (net SIG2 ))
 (wire (path TOP 100  5430 12000 7000 12000)
    (net SIG2 ))
)
