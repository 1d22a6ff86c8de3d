(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N 
 (wire (path TOP 100  1000 5000 4850 5000)
    (net N ))
 (wire (path TOP 100  4850 7850 4850 5000)
    (net N ))
 (wire (path TOP 100  4850 5000 9000 5000)
    (net N ))
)
