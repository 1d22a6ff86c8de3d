(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path M1 100  5000 5000 3000 5000)
    (net A ))
 (wire (path M1 100  5000 5000 6000 5000 6000 5600
     8000 5600 8000 4400)
    (net A ))
# Net B 
 (wire (path M1 100  5000 10000 3000 10000)
    (net B ))
 (wire (path M1 100  5000 10000 6000 10000 6000 10600
     8000 10600 8000 9400)
    (net B ))
)
