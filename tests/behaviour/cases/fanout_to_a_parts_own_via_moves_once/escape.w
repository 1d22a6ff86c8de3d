(wiring
 (resolution mil 10)
 (wire (path TOP 100 4000 5000 4000 5600) (net N1) (type protect) (attr fanout))
)
