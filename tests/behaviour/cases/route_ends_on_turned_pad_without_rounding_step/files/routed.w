(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net N0 
 (wire (path B.Cu 1500  93634 53368 160000 53368 160000 120000)
    (net N0 ))
# Net N1 
 (wire (path B.Cu 1500  88265 56902 88265 127000 160000 127000)
    (net N1 ))
)
