(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N 
 (wire (path TOP 100  3000 10000 7000 10000)
    (net N ))
 (wire (path TOP 100  13000 10000 7000 10000)
    (net N ))
 (wire (path TOP 100  13000 10000 13000 4000)
    (net N ))
 (wire (path TOP 100  13000 10000 13000 16000)
    (net N ))
   (via via30 7000 10000 (net N )
    (attr virtual_pin V1))
)
