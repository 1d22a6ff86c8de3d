(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net T1 
 (wire (path TOP 60  5500 5781 5500 5300)
    (net T1 )
    (attr fanout))
   (via via24 5500 5781 (net T1 )
    (attr fanout))
# Net B1 
 (wire (path TOP 60  5500 4219 5500 4700)
    (net B1 )
    (attr fanout))
   (via via24 5500 4219 (net B1 )
    (attr fanout))
# Net T2 
 (wire (path TOP 60  5710 6172 5710 5590 5700 5590
     5700 5300)
    (net T2 )
    (attr fanout))
   (via via24 5710 6172 (net T2 )
    (attr fanout))
# Net B2 
 (wire (path TOP 60  5170 4700 5170 4990 5700 4990
     5700 4700)
    (net B2 )
    (attr fanout))
   (via via24 5170 4700 (net B2 )
    (attr fanout))
# Net T3 
 (wire (path TOP 60  5919 6502 5919 6292 6040 6292
     6040 5830 5900 5830 5900 5300)
    (net T3 )
    (attr fanout))
   (via via24 5919 6502 (net T3 )
    (attr fanout))
# Net B3 
 (wire (path TOP 60  5900 4219 5900 4700)
    (net B3 )
    (attr fanout))
   (via via24 5900 4219 (net B3 )
    (attr fanout))
# Net T4 
 (wire (path TOP 60  6160 6911 6160 5710 6100 5710
     6100 5300)
    (net T4 )
    (attr fanout))
   (via via24 6160 6911 (net T4 )
    (attr fanout))
# Net B4 
 (wire (path TOP 60  6110 3828 6110 4410 6100 4410
     6100 4700)
    (net B4 )
    (attr fanout))
   (via via24 6110 3828 (net B4 )
    (attr fanout))
# Net T5 
 (wire (path TOP 60  6761 5300 6761 6190 6300 6190
     6300 5300)
    (net T5 )
    (attr fanout))
   (via via24 6761 5300 (net T5 )
    (attr fanout))
# Net B5 
 (wire (path TOP 60  6760 4700 6760 4990 6300 4990
     6300 4700)
    (net B5 )
    (attr fanout))
   (via via24 6760 4700 (net B5 )
    (attr fanout))
# Net B6 
 (wire (path TOP 60  6500 4219 6500 4700)
    (net B6 )
    (attr fanout))
   (via via24 6500 4219 (net B6 )
    (attr fanout))
)
