(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net GND 
 (wire (path TOP 100  7000 3000 11000 3000)
    (net GND ))
# Net SIG1 
 (wire (path TOP 100  5400 5000 6000 5000 6000 6000)
    (net SIG1 ))
 (wire (path TOP 100  9000 7750 11500 7750)
    (net SIG1 ))
 (wire (path TOP 100  9000 7750 9000 3300)
    (net SIG1 ))
   (via via_round_30 9000 3300 (net SIG1 ))
)
