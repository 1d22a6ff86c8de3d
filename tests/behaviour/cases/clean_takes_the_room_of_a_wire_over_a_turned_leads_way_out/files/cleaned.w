(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net N1 
 (wire (path TOP 2032  90000 90000 71213 71213)
    (net N1 ))
# Net N3 
 (wire (path TOP 2032  98000 59540 98000 98000 59540 98000)
    (net N3 ))
)
