(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net NEAR 
 (wire (path TOP 100  5070 3000 5070 4680 5200 4680)
    (net NEAR ))
 (wire (path TOP 100  5070 3000 3000 3000)
    (net NEAR ))
 (wire (path TOP 100  17000 3000 17000 10000)
    (net NEAR ))
 (wire (path TOP 100  17000 3000 5070 3000)
    (net NEAR ))
   (virtual_pin V1 5200 4680 (net NEAR ))
# Net FAR 
 (wire (path TOP 100  15462 15000 17000 15000)
    (net FAR ))
 (wire (path TOP 100  15462 15000 15282 15000)
    (net FAR ))
 (wire (path TOP 100  15462 15000 15462 15051 15281 15051
     15281 17160 15860 17160)
    (net FAR ))
 (wire (path TOP 100  17000 22000 15860 22000 15860 17160)
    (net FAR ))
 (wire (path BOTTOM 100  15282 15000 15282 18040 9481 18040
     9481 15000 3000 15000)
    (net FAR ))
   (via via_round_30 15282 15000 (net FAR ))
   (virtual_pin V2 15860 17160 (net FAR ))
# Net SPLIT 
 (wire (path TOP 100  3000 29000 10000 29000)
    (net SPLIT ))
 (wire (path TOP 100  17000 29000 10000 29000)
    (net SPLIT ))
   (virtual_pin V3 10000 29000 (net SPLIT ))
)
