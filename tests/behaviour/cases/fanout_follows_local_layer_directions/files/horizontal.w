(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net T2 
 (wire (path TOP 60  5700 5781 5700 5300)
    (net T2 )
    (attr fanout))
   (via via24 5700 5781 (net T2 )
    (attr fanout))
# Net B2 
 (wire (path TOP 60  5700 4219 5700 4700)
    (net B2 )
    (attr fanout))
   (via via24 5700 4219 (net B2 )
    (attr fanout))
# Net T3 
 (wire (path TOP 60  5910 6172 5910 5590 5900 5590
     5900 5300)
    (net T3 )
    (attr fanout))
   (via via24 5910 6172 (net T3 )
    (attr fanout))
# Net B3 
 (wire (path TOP 60  5910 3828 5910 4410 5900 4410
     5900 4700)
    (net B3 )
    (attr fanout))
   (via via24 5910 3828 (net B3 )
    (attr fanout))
# Net T4 
 (wire (path TOP 60  6119 6502 6119 6292 6120 6292
     6120 5830 6100 5830 6100 5300)
    (net T4 )
    (attr fanout))
   (via via24 6119 6502 (net T4 )
    (attr fanout))
# Net B4 
 (wire (path TOP 60  6119 3498 6119 3708 6120 3708
     6120 4278 6100 4278 6100 4700)
    (net B4 )
    (attr fanout))
   (via via24 6119 3498 (net B4 )
    (attr fanout))
# Net T5 
 (wire (path TOP 60  6761 5300 6761 5950 6300 5950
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
