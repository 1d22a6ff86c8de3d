(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net VCC 
 (wire (path TOP 100  4600 5000 4600 4030 13110 4030
     13110 8250 14500 8250)
    (net VCC ))
 (wire (path TOP 100  2000 7000 2000 5000 4600 5000)
    (net VCC ))
# Net GND 
 (wire (path TOP 100  4570 8000 5020 8000 5020 4390
     11500 4390 11500 6750)
    (net GND ))
 (wire (path TOP 100  4570 8000 4570 10400 5000 10400)
    (net GND ))
 (wire (path TOP 100  4570 8000 2000 8000)
    (net GND ))
# Net SIG1 
 (wire (path TOP 100  11500 7750 5400 7750 5400 5000)
    (net SIG1 ))
# Net SIG2 
 (wire (path TOP 100  5000 9600 12210 9600 12210 7250
     11500 7250)
    (net SIG2 ))
)
