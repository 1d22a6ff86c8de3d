(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net VCC 
 (wire (path TOP 100  4600 6190 2810 6190 2000 7000)
    (net VCC ))
 (wire (path TOP 100  4600 6190 12040 6190 13290 7440
     13290 7625 13915 8250 14500 8250)
    (net VCC ))
 (wire (path TOP 100  4600 6190 4600 5000)
    (net VCC ))
# Net GND 
 (wire (path TOP 100  4570 8000 4570 7375 5195 6750
     11500 6750)
    (net GND ))
 (wire (path TOP 100  4570 8000 4570 10400 5000 10400)
    (net GND ))
 (wire (path TOP 100  4570 8000 2000 8000)
    (net GND ))
# Net SIG1 
 (wire (path TOP 100  11500 7750 12390 7750 13320 8680
     14898 8680 15210 8368 15210 6250 13960 5000
     5400 5000)
    (net SIG1 ))
# Net SIG2 
 (wire (path TOP 100  5000 9600 5000 8500 6250 7250
     11500 7250)
    (net SIG2 ))
)
