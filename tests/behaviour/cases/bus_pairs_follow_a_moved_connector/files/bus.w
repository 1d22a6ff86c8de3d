(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net D0 
 (wire (path TOP 100  8000 2000 2000 2000)
    (net D0 )
    (attr bus))
# Net D1 
 (wire (path TOP 100  8000 2500 2000 2500)
    (net D1 )
    (attr bus))
# Net D2 
 (wire (path TOP 100  8000 3000 2000 3000)
    (net D2 )
    (attr bus))
# Net D3 
 (wire (path TOP 100  8000 3500 2000 3500)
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
