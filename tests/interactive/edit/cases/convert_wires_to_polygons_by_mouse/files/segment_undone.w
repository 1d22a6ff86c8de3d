(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path M1 200  3000 3000 9000 3000 9000 6000
     15000 6000 15000 3000)
    (net A ))
# Net B 
 (wire (path M2 200  3000 11000 15000 11000)
    (net B ))
)
