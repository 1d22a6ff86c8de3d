(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 100  500 1000 2600 1000 4600 3000
     8000 3000)
    (net A ))
# Net C 
 (wire (path TOP 100  500 1600 2420 1600 2420 3180
     4400 3180 4400 6000)
    (net C ))
)
