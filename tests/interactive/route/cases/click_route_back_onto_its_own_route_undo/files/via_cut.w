(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net SIG 
 (wire (path TOP 100  2000 2000 2000 6000)
    (net SIG ))
   (via via_round_30 2000 6000 (net SIG ))
)
