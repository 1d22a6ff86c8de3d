(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path BOTTOM 100  4200 5000 3200 5000)
    (net N1 )
    (attr fanout))
 (wire (path BOTTOM 100  3200 5000 6800 5000 6800 2000
     13200 2000)
    (net N1 ))
   (via via_round_30 3200 5000 (net N1 ))
# Net N2 
 (wire (path BOTTOM 100  5800 5000 5800 3800)
    (net N2 )
    (attr fanout))
 (wire (path BOTTOM 100  5000 4200 5000 3800 5800 3800)
    (net N2 )
    (attr fanout))
   (via via_round_30 5800 3800 (net N2 ))
)
