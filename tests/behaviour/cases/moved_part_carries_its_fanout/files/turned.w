(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  4600 5400 4600 6400)
    (net N1 )
    (attr fanout))
 (wire (path BOTTOM 100  4600 6400 6800 6400 6800 2000
     13200 2000)
    (net N1 ))
   (via via_round_30 4600 6400 (net N1 ))
# Net N2 
 (wire (path TOP 100  4600 3800 5800 3800)
    (net N2 )
    (attr fanout))
 (wire (path TOP 100  5400 4600 5800 4600 5800 3800)
    (net N2 )
    (attr fanout))
   (via via_round_30 5800 3800 (net N2 ))
)
