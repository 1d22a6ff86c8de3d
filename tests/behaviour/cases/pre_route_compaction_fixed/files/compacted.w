(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  11910 11340 11910 12430)
    (net N1 ))
# Net N2 
 (wire (path TOP 100  13910 9340 16090 9340)
    (net N2 ))
# Net N3 
 (wire (path TOP 100  13910 14430 14670 14430 14670 12000)
    (net N3 ))
 (wire (path BOTTOM 100  14670 12000 15330 12000)
    (net N3 ))
 (wire (path TOP 100  15330 12000 16090 12000 16090 12660)
    (net N3 ))
   (via via_round_30 14670 12000 (net N3 ))
   (via via_round_30 15330 12000 (net N3 ))
)
