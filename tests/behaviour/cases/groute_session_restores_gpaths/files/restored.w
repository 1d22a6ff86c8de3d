(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net VCC 
 (wire (path TOP 100  2000 6500 12030 6500 12030 8250
     14500 8250)
    (net VCC ))
 (wire (path TOP 100  4600 5000 2000 5000 2000 6500)
    (net VCC ))
 (wire (path TOP 100  2000 6500 2000 7000)
    (net VCC ))
# Net GND 
 (wire (path TOP 100  2000 8000 6867 8000 6867 6750
     11500 6750)
    (net GND ))
 (wire (path TOP 100  5000 10400 2000 10400 2000 8000)
    (net GND ))
# Net SIG1 
 (wire (path TOP 100  5400 5000 12210 5000 12210 7750
     11500 7750)
    (net SIG1 ))
# Net SIG2 
 (wire (path TOP 100  5000 9600 2547 9600 2547 7250
     11500 7250)
    (net SIG2 ))
)
