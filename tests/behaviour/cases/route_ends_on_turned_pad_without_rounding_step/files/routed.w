(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net N0 
 (wire (path B.Cu 1500  91016 52750 160000 52750 160000 120000)
    (net N0 ))
# Net N1 
 (wire (path B.Cu 1500  86699 54786 86699 127000 160000 127000)
    (net N1 ))
)
