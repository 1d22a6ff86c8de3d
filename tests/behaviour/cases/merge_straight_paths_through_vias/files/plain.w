(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net GND 
 (wire (path TOP 100  1000 13000 3000 13000)
    (net GND )
    (type protect))
 (wire (path TOP 100  3000 13000 6000 13000)
    (net GND ))
   (via via_round_30 3000 13000 (net GND ))
# Net SIG1 
 (wire (path TOP 100  5400 5000 8000 5000)
    (net SIG1 ))
 (wire (path TOP 100  8000 5000 10000 5000)
    (net SIG1 ))
 (wire (path TOP 100  10000 5000 11500 5000)
    (net SIG1 ))
   (via via_round_30 8000 5000 (net SIG1 ))
   (via via_round_30 10000 5000 (net SIG1 ))
# Net SIG2 
 (wire (path TOP 100  5000 9650 5000 8000)
    (net SIG2 ))
 (wire (path TOP 140  5000 8000 5000 7000)
    (net SIG2 ))
 (wire (path BOTTOM 140  5000 7000 5000 6000 9000 6000)
    (net SIG2 ))
   (via via_round_30 5000 8000 (net SIG2 ))
   (via via_round_30 5000 7000 (net SIG2 ))
)
