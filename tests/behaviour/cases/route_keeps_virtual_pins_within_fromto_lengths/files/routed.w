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
 (wire (path TOP 100  15860 17160 15860 22000 17000 22000)
    (net FAR ))
 (wire (path TOP 100  16701 15000 17000 15000)
    (net FAR ))
 (wire (path TOP 100  16701 15000 16185 15000 16185 14799
     3000 14799 3000 15000)
    (net FAR ))
 (wire (path TOP 100  15860 17160 15860 16115 16373 16115
     16373 15300 16701 15300 16701 15000)
    (net FAR ))
   (virtual_pin V2 15860 17160 (net FAR ))
# Net SPLIT 
 (wire (path TOP 100  3000 29000 10000 29000)
    (net SPLIT ))
 (wire (path TOP 100  17000 29000 10000 29000)
    (net SPLIT ))
   (virtual_pin V3 10000 29000 (net SPLIT ))
)
