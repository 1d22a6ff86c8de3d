(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 1)
# Net P 
 (wire (path TOP 8  984 200 984 1500)
    (net P ))
# Net N 
 (wire (path TOP 8  1016 200 1016 1500)
    (net N ))
)
