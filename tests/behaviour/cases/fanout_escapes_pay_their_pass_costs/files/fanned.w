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
# Net T3 
 (wire (path TOP 60  5900 5781 5900 5300)
    (net T3 )
    (attr fanout))
   (via via24 5900 5781 (net T3 )
    (attr fanout))
# Net B3 
 (wire (path TOP 60  5900 4219 5900 4700)
    (net B3 )
    (attr fanout))
   (via via24 5900 4219 (net B3 )
    (attr fanout))
# Net T5 
 (wire (path TOP 60  6300 5781 6300 5300)
    (net T5 )
    (attr fanout))
   (via via24 6300 5781 (net T5 )
    (attr fanout))
# Net B5 
 (wire (path TOP 60  6300 4219 6300 4700)
    (net B5 )
    (attr fanout))
   (via via24 6300 4219 (net B5 )
    (attr fanout))
)
