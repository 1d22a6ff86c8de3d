(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N 
 (wire (path TOP 100  -5000 4000 -2500 1500 -2500 850
     -1650 0 0 0)
    (net N ))
# Net M 
 (wire (path TOP 100  -2150 1000 -2150 3000)
    (net M )
    (type protect))
)
