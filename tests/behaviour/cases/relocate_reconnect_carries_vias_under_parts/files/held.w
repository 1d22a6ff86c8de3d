(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  5000 5000 5800 5000)
    (net N1 )
    (type protect))
 (wire (path BOTTOM 100  9200 2000 5000 2000 5000 5000)
    (net N1 )
    (type protect))
   (via via_round_30 5000 5000 (net N1 )
    (type protect))
# Net N2 
 (wire (path TOP 100  4200 6000 4200 8000 9200 8000)
    (net N2 ))
# Net N3 
 (wire (path BOTTOM 100  10800 8000 10800 7200 5000 7200)
    (net N3 ))
)
