(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net D0 
 (wire (path TOP 100  8000 2000 2000 2000)
    (net D0 )
    (attr bus))
# Net D1 
 (wire (path TOP 100  8000 2500 6705 2500 6475 2270
     3625 2270 3395 2500 2000 2500)
    (net D1 )
    (attr bus))
# Net D3 
 (wire (path TOP 100  8000 3500 6705 3500 6475 3730
     3625 3730 3395 3500 2000 3500)
    (net D3 )
    (attr bus))
# Net D4 
 (wire (path TOP 100  8000 4000 2000 4000)
    (net D4 )
    (attr bus))
# Net C0 
 (wire (path TOP 100  7000 6000 2000 6000)
    (net C0 )
    (attr bus))
# Net C1 
 (wire (path TOP 100  7000 6500 2000 6500)
    (net C1 )
    (attr bus))
# Net C2 
 (wire (path TOP 100  7000 7000 2000 7000)
    (net C2 )
    (attr bus))
)
