(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net F1 
 (wire (path TOP 100  4000 2000 4000 3000 6000 3000
     6000 6000)
    (net F1 ))
   (via via_round_30 4000 2000 (net F1 ))
# Net F2 
 (wire (path TOP 100  2000 2000 2000 4000 1000 4000)
    (net F2 ))
   (via via_round_30 2000 2000 (net F2 ))
# Net S 
 (wire (path TOP 100  8000 7000 8000 6550)
    (net S )
    (attr fanout))
   (via via_round_30 8000 6550 (net S )
    (attr fanout))
)
