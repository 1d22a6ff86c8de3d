(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 60  9250 9250 9710 9250)
    (net A )
    (attr fanout))
 (wire (path TOP 60  10750 9250 9710 9250)
    (net A )
    (attr fanout))
   (via via20 9710 9250 (net A )
    (attr fanout))
# Net B 
 (wire (path TOP 60  9250 10750 9250 11010)
    (net B )
    (attr fanout))
   (via via20 9250 11010 (net B )
    (attr fanout))
# Net C 
 (wire (path TOP 60  9250 15250 10750 15250)
    (net C )
    (attr fanout))
 (wire (path TOP 60  10750 15250 11210 15250)
    (net C )
    (attr fanout))
   (via via20 11210 15250 (net C )
    (attr fanout))
# Net D 
 (wire (path TOP 60  9250 16750 9250 18000)
    (net D )
    (attr fanout))
)
