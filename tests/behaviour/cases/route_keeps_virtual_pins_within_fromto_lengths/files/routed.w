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
 (wire (path TOP 100  16490 15673 16490 22000 17000 22000)
    (net FAR ))
 (wire (path BOTTOM 100  16429 15000 17000 15000)
    (net FAR ))
 (wire (path BOTTOM 100  16429 15000 16429 13214 12068 13214
     12068 15000 3000 15000)
    (net FAR ))
 (wire (path TOP 100  16490 15673 16171 15673 16171 17160
     15860 17160)
    (net FAR ))
 (wire (path TOP 100  16620 15303 16620 15673 16490 15673)
    (net FAR ))
 (wire (path BOTTOM 100  16620 15303 16299 15303 16299 15000
     16429 15000)
    (net FAR ))
   (via via_round_30 16620 15303 (net FAR ))
   (virtual_pin V2 15860 17160 (net FAR ))
# Net SPLIT 
 (wire (path TOP 100  3000 29000 10000 29000)
    (net SPLIT ))
 (wire (path TOP 100  17000 29000 10000 29000)
    (net SPLIT ))
   (virtual_pin V3 10000 29000 (net SPLIT ))
)
