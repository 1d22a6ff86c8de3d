(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
   (via via_round_30 5400 7750 (net SIG1 ))
)
