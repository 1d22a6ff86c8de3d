(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  6000 7000 6000 7600)
    (net N1 )
    (type protect)
    (attr fanout))
   (via via_round_30 6000 7600 (net N1 )
    (type route))
)
