(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net VCC 
 (wire (path TOP 100  4600 5000 4220 5000 4220 4870)
    (net VCC ))
 (wire (path TOP 100  2000 7000 2000 4870 4220 4870)
    (net VCC ))
 (wire (path TOP 100  4220 4870 4220 4390 13400 4390
     13400 8250 14500 8250)
    (net VCC ))
# Net GND 
 (wire (path TOP 100  4440 8000 4440 6750 11500 6750)
    (net GND ))
 (wire (path TOP 100  5000 10400 4440 10400 4440 8000)
    (net GND ))
 (wire (path TOP 100  2000 8000 4440 8000)
    (net GND ))
# Net SIG1 
 (wire (path TOP 100  11500 7750 12210 7750 12210 5000
     5400 5000)
    (net SIG1 ))
# Net SIG2 
 (wire (path TOP 100  11500 7250 5000 7250 5000 9600)
    (net SIG2 ))
)
