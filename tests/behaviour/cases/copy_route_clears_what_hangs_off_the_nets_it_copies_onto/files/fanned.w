(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  2500 3000 2500 3800)
    (net N1 )
    (attr fanout))
   (via via30 2500 3800 (net N1 )
    (attr fanout))
# Net N2 
 (wire (path TOP 100  3500 3000 3500 2200)
    (net N2 )
    (attr fanout))
   (via via30 3500 2200 (net N2 )
    (attr fanout))
# Net N3 
 (wire (path TOP 100  7500 3000 7500 3800)
    (net N3 )
    (attr fanout))
   (via via30 7500 3800 (net N3 )
    (attr fanout))
# Net N4 
 (wire (path TOP 100  10000 9000 12000 11000 14000 9000)
    (net N4 ))
 (wire (path TOP 100  8500 3000 8500 2200)
    (net N4 )
    (attr fanout))
   (via via30 8500 2200 (net N4 )
    (attr fanout))
)
