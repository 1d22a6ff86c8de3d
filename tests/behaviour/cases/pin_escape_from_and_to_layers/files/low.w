(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path M1 60  5000 5000 5460 5000)
    (net N1 )
    (attr fanout))
 (wire (path M1 60  15000 5000 14540 5000)
    (net N1 )
    (attr fanout))
   (via via123 5460 5000 (net N1 )
    (attr fanout))
   (via via123 14540 5000 (net N1 )
    (attr fanout))
)
