(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N 
 (wire (path TOP 100  4000 1000 1850 1000 1150 300
     1150 200 950 0 0 0)
    (net N ))
)
