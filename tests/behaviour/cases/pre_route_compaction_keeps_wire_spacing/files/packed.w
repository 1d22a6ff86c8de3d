(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  4000 5806 4000 17806)
    (net N1 ))
# Net N2 
 (wire (path TOP 100  6000 3806 23000 3806)
    (net N2 ))
# Net N3 
 (wire (path TOP 100  6000 19806 12000 19806 12000 10630)
    (net N3 ))
 (wire (path BOTTOM 100  12000 10630 20000 10630)
    (net N3 ))
 (wire (path TOP 100  20000 10630 23000 10630 23000 14686)
    (net N3 ))
   (via via_round_30 12000 10630 (net N3 ))
   (via via_round_30 20000 10630 (net N3 ))
)
