(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net B1 
 (wire (path TOP 60  5500 4219 5500 4700)
    (net B1 )
    (attr fanout))
   (via via24 5500 4219 (net B1 )
    (attr fanout))
# Net B2 
 (wire (path TOP 60  5170 4700 5170 4990 5700 4990
     5700 4700)
    (net B2 )
    (attr fanout))
   (via via24 5170 4700 (net B2 )
    (attr fanout))
# Net B3 
 (wire (path TOP 60  5900 4219 5900 4700)
    (net B3 )
    (attr fanout))
   (via via24 5900 4219 (net B3 )
    (attr fanout))
# Net B4 
 (wire (path TOP 60  6110 3828 6110 4410 6100 4410
     6100 4700)
    (net B4 )
    (attr fanout))
   (via via24 6110 3828 (net B4 )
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
