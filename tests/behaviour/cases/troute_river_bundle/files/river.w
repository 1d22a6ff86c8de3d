(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net D0 
 (wire (path TOP 100  2000 2050 7000 2050)
    (net D0 )
    (attr bus))
# Net D1 
 (wire (path TOP 100  2000 2550 7000 2550)
    (net D1 )
    (attr bus))
# Net D2 
 (wire (path TOP 100  2000 3050 7000 3050)
    (net D2 )
    (attr bus))
# Net D3 
 (wire (path TOP 100  2000 3550 7000 3550)
    (net D3 )
    (attr bus))
# Net D4 
 (wire (path TOP 100  2000 4050 7000 4050)
    (net D4 )
    (attr bus))
# Net E0 
 (wire (path TOP 100  2000 5000 7000 5000)
    (net E0 ))
# Net E1 
 (wire (path TOP 100  2000 5500 7000 5500)
    (net E1 ))
)
