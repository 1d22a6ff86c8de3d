(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
   (virtual_pin V1 12333 5333 (net N ))
# Net P 
 (wire (path TOP 100  3000 14000 10000 14000 10000 18000)
    (net P ))
   (via via_round_30 10000 18000 (net P )
    (attr virtual_pin V2))
)
