(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net SIG1 
 (wire (path TOP 100  5400 5000 6000 5000 6000 6000)
    (net SIG1 ))
 (wire (path TOP 100  9000 7750 11500 7750)
    (net SIG1 ))
 (wire (path TOP 100  9000 7750 9000 4000 9500 4000)
    (net SIG1 ))
   (via via_round_30 9500 4000 (net SIG1 ))
)
