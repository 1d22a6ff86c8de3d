(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  9800 8000 10800 8000)
    (net N1 )
    (attr fanout))
 (wire (path BOTTOM 100  10800 8000 6800 8000 6800 2000
     13200 2000)
    (net N1 ))
   (via via_round_30 10800 8000 (net N1 ))
# Net N2 
 (wire (path TOP 100  8200 8000 8200 6800)
    (net N2 )
    (attr fanout))
 (wire (path TOP 100  9000 7200 9000 6800 8200 6800)
    (net N2 )
    (attr fanout))
   (via via_round_30 8200 6800 (net N2 ))
)
