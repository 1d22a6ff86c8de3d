(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net VCC 
 (wire (path TOP 100  4600 6190 2810 6190 2000 7000)
    (net VCC ))
 (wire (path TOP 100  4600 6190 12665 6190 13290 6815
     13290 7320 14220 8250 14500 8250)
    (net VCC ))
 (wire (path TOP 100  4600 6190 4600 5000)
    (net VCC ))
# Net GND 
 (wire (path TOP 100  4570 8000 5820 6750 11500 6750)
    (net GND ))
 (wire (path TOP 100  4570 8000 4570 10020 4950 10400
     5000 10400)
    (net GND ))
 (wire (path TOP 100  4570 8000 2000 8000)
    (net GND ))
# Net SIG1 
 (wire (path TOP 100  5400 5000 13960 5000 15210 6250
     15210 8368 14898 8680 12702 8680 12390 8368
     12390 8360 11780 7750 11500 7750)
    (net SIG1 ))
# Net SIG2 
 (wire (path TOP 100  11500 7250 7400 7250 5050 9600
     5000 9600)
    (net SIG2 ))
)
