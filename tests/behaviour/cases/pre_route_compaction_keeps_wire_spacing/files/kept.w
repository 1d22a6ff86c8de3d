(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  4000 5820 4000 17820)
    (net N1 ))
# Net N2 
 (wire (path TOP 100  6000 3820 23000 3820)
    (net N2 ))
# Net N3 
 (wire (path TOP 100  6000 19820 12000 19820 12000 13820)
    (net N3 ))
 (wire (path BOTTOM 100  12000 13820 20000 13820)
    (net N3 ))
 (wire (path TOP 100  20000 13820 23000 13820 23000 17820)
    (net N3 ))
   (via via_round_30 12000 13820 (net N3 ))
   (via via_round_30 20000 13820 (net N3 ))
)
