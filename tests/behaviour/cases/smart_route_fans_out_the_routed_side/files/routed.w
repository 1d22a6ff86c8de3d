(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net VCC 
 (wire (path TOP 100  4600 6200 13290 6200 13290 8250
     14500 8250)
    (net VCC ))
 (wire (path TOP 100  4600 6200 2000 6200 2000 7000)
    (net VCC ))
 (wire (path TOP 100  4600 6200 4600 5000)
    (net VCC ))
# Net GND 
 (wire (path TOP 100  4570 8000 4570 6750 11500 6750)
    (net GND ))
 (wire (path TOP 100  4570 8000 4570 10400 5000 10400)
    (net GND ))
 (wire (path TOP 100  4570 8000 2000 8000)
    (net GND ))
# Net SIG1 
 (wire (path TOP 100  11500 7750 12570 7750 12570 8500
     15210 8500 15210 5000 5400 5000)
    (net SIG1 ))
# Net SIG2 
 (wire (path TOP 100  11500 7250 5000 7250 5000 9600)
    (net SIG2 ))
)
