(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net N 
 (wire (path B.Cu 1500  9212 -10000 9212 1955 3480 1955)
    (net N ))
 (wire (path B.Cu 1500  3480 -2195 3480 1955)
    (net N ))
 (wire (path B.Cu 1500  3480 1955 3480 -6250)
    (net N ))
 (wire (path B.Cu 1500  4979 9248 4979 1955 3480 1955)
    (net N ))
 (wire (path B.Cu 1500  3480 1955 3452 1955 3452 -2369)
    (net N ))
)
