(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  4000 2785 4000 14785)
    (net N1 ))
# Net N2 
 (wire (path TOP 100  6000 785 16024 785)
    (net N2 ))
# Net N3 
 (wire (path TOP 100  6000 16785 12000 16785 12000 5395)
    (net N3 ))
 (wire (path BOTTOM 100  12000 5395 25379 5395)
    (net N3 ))
 (wire (path TOP 100  25379 5395 26396 5395 26396 13724)
    (net N3 ))
   (via via_round_30 12000 5395 (net N3 ))
   (via via_round_30 25379 5395 (net N3 ))
)
