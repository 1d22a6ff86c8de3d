(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  6000 2000 6000 6000)
    (net N1 ))
 (wire (path TOP 100  2000 2000 6000 2000)
    (net N1 ))
# Net N2 
 (wire (path TOP 100  6000 8000 6000 10000)
    (net N2 ))
 (wire (path TOP 100  6000 10000 10000 10000)
    (net N2 ))
   (via via30 6000 10000 (net N2 )
    (attr test))
# Net N3 
 (wire (path TOP 100  12000 2000 12000 4000)
    (net N3 ))
 (wire (path TOP 100  12000 4000 12000 6000)
    (net N3 )
    (type protect))
 (wire (path TOP 100  8000 2000 12000 2000)
    (net N3 ))
)
