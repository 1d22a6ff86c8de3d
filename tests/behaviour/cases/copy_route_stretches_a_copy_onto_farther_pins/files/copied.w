(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 100  2000 2000 4000 2000 5000 3000
     5000 4000)
    (net A ))
# Net B 
 (wire (path TOP 100  2000 7000 4000 7000 5600 8600
     5600 9000)
    (net B ))
# Net C 
 (wire (path TOP 100  8000 2000 10000 2000 10000 3000
     11000 3000 11000 4000)
    (net C ))
# Net D 
 (wire (path TOP 100  8000 7000 10000 7000 10000 8000
     11800 8000 11800 9000)
    (net D ))
# Net E 
 (wire (path TOP 100  2000 11000 5000 11000 6000 12000
     6000 13000)
    (net E ))
)
