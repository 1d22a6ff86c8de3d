(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  1599 2977 1599 14977)
    (net N1 ))
# Net N2 
 (wire (path TOP 100  3599 977 4459 977)
    (net N2 ))
# Net N3 
 (wire (path TOP 100  3599 16977 4259 16977 4259 3933)
    (net N3 ))
 (wire (path BOTTOM 100  4259 3933 12293 3933)
    (net N3 ))
 (wire (path TOP 100  12293 3933 13081 3933 13081 15602)
    (net N3 ))
   (via via_round_30 4259 3933 (net N3 ))
   (via via_round_30 12293 3933 (net N3 ))
)
