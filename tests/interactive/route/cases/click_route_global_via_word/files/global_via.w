(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net VCC 
 (wire (path TOP 100  3499 7000 3499 8680 14500 8680
     14500 8250)
    (net VCC ))
 (wire (path TOP 100  4600 5000 4600 7000 3499 7000)
    (net VCC ))
 (wire (path TOP 100  3499 7000 2000 7000)
    (net VCC ))
# Net GND 
 (wire (path TOP 100  2000 8000 5680 8000 5680 6750
     11500 6750)
    (net GND ))
 (wire (path TOP 100  5000 10400 2000 10400 2000 8000)
    (net GND ))
# Net SIG1 
 (wire (path TOP 100  5400 5000 6000 5000 6000 6000)
    (net SIG1 ))
 (wire (path TOP 100  9000 7750 10000 7750)
    (net SIG1 ))
 (wire (path TOP 100  10000 7750 11500 7750)
    (net SIG1 ))
   (via via_round_30 10000 7750 (net SIG1 ))
# Net SIG2 
 (wire (path TOP 100  5000 9600 15210 9600 15210 7500
     11500 7500 11500 7250)
    (net SIG2 ))
)
