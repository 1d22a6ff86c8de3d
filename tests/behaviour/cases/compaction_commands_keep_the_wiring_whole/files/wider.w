(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  749 3339 749 19976)
    (net N1 ))
# Net N2 
 (wire (path TOP 100  2749 1339 6591 1339)
    (net N2 ))
# Net N3 
 (wire (path TOP 100  2749 21976 3409 21976 3409 7516)
    (net N3 ))
 (wire (path BOTTOM 100  3409 7516 13076 7516)
    (net N3 ))
 (wire (path TOP 100  13076 7516 13864 7516 13864 15602)
    (net N3 ))
   (via via_round_30 3409 7516 (net N3 ))
   (via via_round_30 13076 7516 (net N3 ))
)
