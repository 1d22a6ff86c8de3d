(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net L1 
 (wire (path TOP 60  5445 5845 5445 6226)
    (net L1 )
    (attr fanout))
 (wire (path TOP 60  5755 6155 5755 6476)
    (net L1 )
    (attr fanout))
   (via via24 5445 6226 (net L1 )
    (attr fanout))
   (via via24 5755 6476 (net L1 )
    (attr fanout))
# Net L2 
 (wire (path TOP 60  6245 5845 6245 6226)
    (net L2 )
    (attr fanout))
 (wire (path TOP 60  6555 6155 6555 6476)
    (net L2 )
    (attr fanout))
   (via via24 6245 6226 (net L2 )
    (attr fanout))
   (via via24 6555 6476 (net L2 )
    (attr fanout))
# Net B1 
 (wire (path TOP 60  5500 4700 5500 4320)
    (net B1 )
    (attr fanout))
   (via via24 5500 4320 (net B1 )
    (attr fanout))
# Net T2 
 (wire (path TOP 60  5700 5300 5700 5680)
    (net T2 )
    (attr fanout))
   (via via24 5700 5680 (net T2 )
    (attr fanout))
# Net B2 
 (wire (path TOP 60  5170 4700 5170 4990 5700 4990
     5700 4700)
    (net B2 )
    (attr fanout))
   (via via24 5170 4700 (net B2 )
    (attr fanout))
# Net B3 
 (wire (path TOP 60  5900 4700 5900 4320)
    (net B3 )
    (attr fanout))
   (via via24 5900 4320 (net B3 )
    (attr fanout))
# Net B4 
 (wire (path TOP 60  6100 3990 6640 3990 6640 4990
     6100 4990 6100 4700)
    (net B4 )
    (attr fanout))
   (via via24 6100 3990 (net B4 )
    (attr fanout))
# Net T5 
 (wire (path TOP 60  6760 5300 6760 5590 6300 5590
     6300 5300)
    (net T5 )
    (attr fanout))
   (via via24 6760 5300 (net T5 )
    (attr fanout))
# Net B5 
 (wire (path TOP 60  6300 4700 6300 4320)
    (net B5 )
    (attr fanout))
   (via via24 6300 4320 (net B5 )
    (attr fanout))
)
