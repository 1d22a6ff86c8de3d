(wiring
 (resolution mil 10)
 (wire (path BOTTOM 60 20000 10000 20000 10300) (net G) (attr fanout))
 (via deep 20000 10300 (net G) (attr fanout))
)
