(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net N 
 (wire (path TOP 2000  -30000 8000 -30000 8500 30000 8500
     30000 8000)
    (net N ))
)
