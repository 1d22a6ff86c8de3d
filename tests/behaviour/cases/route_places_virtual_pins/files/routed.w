(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N 
 (wire (path TOP 100  12333 3000 3000 3000)
    (net N ))
 (wire (path TOP 100  17000 3000 12333 3000)
    (net N ))
 (wire (path TOP 100  12333 3000 12333 10000 17000 10000)
    (net N ))
# Net P 
 (wire (path TOP 100  17000 21000 10000 21000 10000 18000)
    (net P ))
 (wire (path TOP 100  10000 14130 10000 18000)
    (net P ))
 (wire (path TOP 100  3000 14000 3000 14130 10000 14130)
    (net P ))
 (wire (path TOP 100  17000 14000 10000 14000 10000 14130)
    (net P ))
   (via via_round_30 10000 18000 (net P )
    (attr virtual_pin V2))
)
