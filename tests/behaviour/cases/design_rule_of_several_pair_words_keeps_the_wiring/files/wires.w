(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net P 
 (wire (path top_layer 2500  80000 200000 320000 200000)
    (net P ))
# Net N 
 (wire (path top_layer 2500  80000 220000 320000 220000)
    (net N ))
)
