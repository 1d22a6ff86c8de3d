(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net SIG1 
 (wire (path TOP 100  5400 5000 5400 7000 2530 7000)
    (net SIG1 ))
   (via via_round_30 2530 7000 (net SIG1 ))
)
