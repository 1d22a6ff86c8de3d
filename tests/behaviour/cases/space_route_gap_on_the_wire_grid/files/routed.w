(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N 
 (wire (path TOP 100  8850 5150 5630 5150 5630 7930
     3072 7930 3072 6144 1000 6144 1000 5000)
    (net N ))
)
