(wiring
 (resolution mil 10)
 (wire (path TOP 100 4000 5000 4000 3000) (net N1) (type protect) (attr fanout))
 (via via_round_30 4000 3000 (net N1) (type protect))
 (wire (path TOP 100 2000 6000 6000 6000) (net N3) (type protect))
)
