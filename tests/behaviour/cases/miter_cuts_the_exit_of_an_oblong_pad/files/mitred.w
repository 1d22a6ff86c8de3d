(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N 
 (wire (path TOP 100  1000 3000 1000 700 300 0
     0 0)
    (net N ))
)
