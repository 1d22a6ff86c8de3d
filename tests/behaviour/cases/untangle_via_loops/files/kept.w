(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N 
 (wire (path TOP 100  5000 5000 5000 3000 3000 3000)
    (net N ))
 (wire (path BOTTOM 100  3000 3000 3000 4000 6000 4000)
    (net N ))
   (via via_round_30 3000 3000 (net N ))
# Net M 
 (wire (path TOP 100  7200 7200 7200 6500 7000 6500)
    (net M ))
 (wire (path BOTTOM 100  7000 6500 7000 6700 8000 6700)
    (net M ))
   (via via_round_30 7000 6500 (net M ))
)
