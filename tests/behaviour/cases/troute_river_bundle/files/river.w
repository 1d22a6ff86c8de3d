(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net D0 
 (wire (path TOP 100  6930 2029 2070 2029)
    (net D0 )
    (attr bus))
# Net D1 
 (wire (path TOP 100  6930 2529 2070 2529)
    (net D1 )
    (attr bus))
# Net D2 
 (wire (path TOP 100  6930 3029 2070 3029)
    (net D2 )
    (attr bus))
# Net D3 
 (wire (path TOP 100  6930 3529 2070 3529)
    (net D3 )
    (attr bus))
# Net D4 
 (wire (path TOP 100  6930 4029 2070 4029)
    (net D4 )
    (attr bus))
# Net E0 
 (wire (path TOP 100  2000 5000 7000 5000)
    (net E0 ))
# Net E1 
 (wire (path TOP 100  2000 5500 7000 5500)
    (net E1 ))
)
