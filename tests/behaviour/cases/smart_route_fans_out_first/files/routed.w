(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net VCC 
 (wire (path TOP 100  4549 7000 4600 7000 4600 5000)
    (net VCC ))
 (wire (path TOP 100  4549 7000 4549 9980 14500 9980
     14500 8250)
    (net VCC ))
 (wire (path TOP 100  2000 7000 4549 7000)
    (net VCC ))
# Net GND 
 (wire (path TOP 100  2000 8000 2000 10400 5000 10400)
    (net GND ))
 (wire (path TOP 100  2000 8000 1390 8000 1390 4390
     11500 4390 11500 6750)
    (net GND ))
# Net SIG1 
 (wire (path TOP 100  5400 5000 5400 7750 11500 7750)
    (net SIG1 ))
# Net SIG2 
 (wire (path TOP 100  11500 7250 12210 7250 12210 9600
     5000 9600)
    (net SIG2 ))
)
