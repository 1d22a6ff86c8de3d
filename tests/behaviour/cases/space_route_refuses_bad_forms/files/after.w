(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net VCC 
 (wire (path TOP 100  2000 6500 12930 6500 12930 8250
     14500 8250)
    (net VCC ))
 (wire (path TOP 100  4600 5000 2000 5000 2000 6500)
    (net VCC ))
 (wire (path TOP 100  2000 6500 2000 7000)
    (net VCC ))
# Net GND 
 (wire (path TOP 100  2000 8000 3510 8000 3510 6750
     11500 6750)
    (net GND ))
 (wire (path TOP 100  5000 10400 2000 10400 2000 8000)
    (net GND ))
# Net SIG1 
 (wire (path TOP 100  5400 5000 5400 7750 11500 7750)
    (net SIG1 ))
# Net SIG2 
 (wire (path TOP 100  5000 9600 5000 7250 11500 7250)
    (net SIG2 ))
)
