(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net D0 
 (wire (path TOP 100  7000 2100 5850 2100 5850 2000
     2000 2000)
    (net D0 )
    (attr bus))
# Net D1 
 (wire (path TOP 100  7000 2600 4590 2600 4590 2500
     2000 2500)
    (net D1 )
    (attr bus))
# Net D2 
 (wire (path TOP 100  7000 3100 4590 3100 4590 3000
     2000 3000)
    (net D2 )
    (attr bus))
# Net D3 
 (wire (path TOP 100  7000 3600 4590 3600 4590 3500
     2000 3500)
    (net D3 )
    (attr bus))
# Net D4 
 (wire (path TOP 100  7000 4100 4590 4100 4590 4000
     2000 4000)
    (net D4 )
    (attr bus))
)
