(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N2 
 (wire (path M1 100  3000 4000 3000 10000)
    (net N2 ))
)
