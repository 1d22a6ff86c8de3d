(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  4000 10000 4000 8000)
    (net N1 )
    (type protect)
    (attr fanout))
   (via via_round_30 4000 8000 (net N1 )
    (type protect))
# Net N3 
 (wire (path TOP 100  2000 6000 6000 6000)
    (net N3 )
    (type protect))
)
