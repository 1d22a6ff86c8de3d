(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 100  5000 4000 7000 4000 7000 11000
     5000 11000)
    (net A ))
)
