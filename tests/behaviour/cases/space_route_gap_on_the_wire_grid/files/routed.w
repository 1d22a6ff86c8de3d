(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N 
 (wire (path TOP 100  8850 5000 6000 5000 6000 8000
     3000 8000 3000 6000 1000 6000 1000 5000)
    (net N ))
)
