(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net N0 
 (wire (path B.Cu 1500  92258 54122 160000 54122 160000 120000)
    (net N0 ))
# Net N1 
 (wire (path B.Cu 1500  87222 54786 87222 127000 160000 127000)
    (net N1 ))
)
