(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path M1 100  5500 9000 5500 10000 6500 10000)
    (net A ))
)
