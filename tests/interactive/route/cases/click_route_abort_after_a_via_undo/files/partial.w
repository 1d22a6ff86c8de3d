(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net SIG1 
 (wire (path TOP 100  5400 5000 6000 5000 6000 6000)
    (net SIG1 ))
 (wire (path BOTTOM 100  6000 6000 7000 6000)
    (net SIG1 ))
   (via via_round_30 6000 6000 (net SIG1 ))
)
