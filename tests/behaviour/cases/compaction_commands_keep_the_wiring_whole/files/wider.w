(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  1471 2977 1471 14977)
    (net N1 ))
# Net N2 
 (wire (path TOP 100  3471 977 4331 977)
    (net N2 ))
# Net N3 
 (wire (path TOP 100  3471 16977 4152 16977 4152 3933)
    (net N3 ))
 (wire (path BOTTOM 100  4152 3933 12165 3933)
    (net N3 ))
 (wire (path TOP 100  12165 3933 12725 3933 12725 9427)
    (net N3 ))
   (via via_round_30 4152 3933 (net N3 ))
   (via via_round_30 12165 3933 (net N3 ))
)
