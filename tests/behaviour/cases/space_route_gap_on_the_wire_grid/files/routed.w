(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N 
 (wire (path TOP 100  8850 5000 6000 5000 6000 8000
     3072 8000 3072 7000 1000 7000 1000 5000)
    (net N ))
)
