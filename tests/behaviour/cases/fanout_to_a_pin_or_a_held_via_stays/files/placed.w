(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  5800 7000 5800 5000 9200 4000)
    (net N1 )
    (attr fanout))
# Net N2 
 (wire (path TOP 100  4200 7000 4200 3800)
    (net N2 )
    (attr fanout))
   (via via_round_30 4200 3800 (net N2 )
    (type protect))
)
