(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 100  2000 2000 4000 2000 5000 3000
     5000 4000)
    (net A ))
# Net C 
 (wire (path TOP 100  8000 2000 10000 2000 10000 3000
     11000 3000 11000 4000)
    (net C ))
)
