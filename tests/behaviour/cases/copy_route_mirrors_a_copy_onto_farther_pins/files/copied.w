(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 100  2000 2000 4000 2000 5000 3000
     5000 4000)
    (net A ))
# Net K 
 (wire (path TOP 100  12000 2000 9400 2000 8400 3000
     8400 4000)
    (net K ))
# Net L 
 (wire (path TOP 100  2000 7000 4600 7000 5600 6000
     5600 5000)
    (net L ))
)
