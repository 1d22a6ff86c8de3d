(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 100  500 1000 3000 1000 5000 3000
     8000 3000)
    (net A ))
# Net C 
 (wire (path TOP 100  500 1600 3344 1600 3844 2100
     3344 2600 3900 3156 4400 2656 4800 3056
     4800 6000)
    (net C ))
)
