(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N 
 (wire (path TOP 100  0 0 151 151 151 3000)
    (net N ))
 (wire (path BOTTOM 100  0 0 -2000 0)
    (net N ))
   (via via_round_30 0 0 (net N ))
)
