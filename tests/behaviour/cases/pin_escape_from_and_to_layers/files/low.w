(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path M1 60  5000 5301 5000 5070)
    (net N1 )
    (attr fanout))
 (wire (path M1 60  15000 5301 15000 5070)
    (net N1 )
    (attr fanout))
   (via via123 5000 5301 (net N1 )
    (attr fanout))
   (via via123 15000 5301 (net N1 )
    (attr fanout))
)
