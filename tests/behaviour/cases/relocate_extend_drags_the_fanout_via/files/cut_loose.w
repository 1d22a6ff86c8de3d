(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  6800 5000 5800 5000)
    (net N1 ))
 (wire (path BOTTOM 100  9200 2000 6800 2000 6800 5000)
    (net N1 ))
   (via via_round_30 6800 5000 (net N1 ))
# Net N3 
 (wire (path TOP 100  5400 5500 6400 5500)
    (net N3 ))
)
