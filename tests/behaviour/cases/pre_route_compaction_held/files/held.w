(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  4000 6000 4000 18000)
    (net N1 ))
# Net N2 
 (wire (path TOP 100  6000 4000 23000 4000)
    (net N2 ))
# Net N3 
 (wire (path TOP 100  6000 20000 12000 20000 12000 14000)
    (net N3 ))
 (wire (path BOTTOM 100  12000 14000 20000 14000)
    (net N3 ))
 (wire (path TOP 100  20000 14000 23000 14000 23000 18000)
    (net N3 ))
   (via via_round_30 12000 14000 (net N3 ))
   (via via_round_30 20000 14000 (net N3 ))
)
