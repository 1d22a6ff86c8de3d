(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net N 
 (wire (path Top 2000  -60000 0 60000 0)
    (net N ))
)
