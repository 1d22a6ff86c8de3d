(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net VCC 
 (wire (path TOP 100  2000 7000 4600 7000 4600 5000)
    (net VCC )
    (type protect))
# Net GND 
 (wire (path TOP 100  2000 8000 3500 8000 3500 11000
     5000 11000 5000 10400)
    (net GND ))
# Net SIG1 
 (wire (path TOP 100  5400 5000 8000 5000 8000 7750
     11500 7750)
    (net SIG1 ))
# Net SIG2 
 (wire (path TOP 100  5000 9600 5000 9000 7000 9000)
    (net SIG2 ))
 (wire (path BOTTOM 100  7000 9000 10000 9000 10000 7250)
    (net SIG2 ))
 (wire (path TOP 100  10000 7250 11500 7250)
    (net SIG2 ))
   (via via_round_30 7000 9000 (net SIG2 ))
   (via via_round_30 10000 7250 (net SIG2 ))
)
