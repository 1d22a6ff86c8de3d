(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net P 
 (wire (path TOP 100  18000 10000 20600 10000 20600 13500
     23400 13500 23400 10000 26000 10000)
    (net P ))
# Net N 
 (wire (path TOP 100  18000 9400 21200 9400 21200 12900
     22800 12900 22800 9400 26000 9400)
    (net N ))
# Net Q 
 (wire (path TOP 100  18000 15000 22000 15000 22000 18500
     23000 18500 23000 15000 26000 15000)
    (net Q ))
)
