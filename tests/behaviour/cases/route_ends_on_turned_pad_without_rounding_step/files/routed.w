(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net N0 
 (wire (path B.Cu 1500  90013 51250 160000 51250 160000 120000)
    (net N0 ))
# Net N1 
 (wire (path B.Cu 1500  86516 54786 86516 127000 160000 127000)
    (net N1 ))
)
