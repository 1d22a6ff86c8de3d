(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path M1 100  3000 4000 3000 10000)
    (net N1 ))
)
