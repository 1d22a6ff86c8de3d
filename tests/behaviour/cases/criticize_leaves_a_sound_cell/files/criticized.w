(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path M1 100  1000 3000 5000 3000)
    (net A ))
# Net B 
 (wire (path M1 100  1000 6000 3000 6000)
    (net B ))
 (wire (path M2 100  3000 6000 3000 8000 5000 8000)
    (net B ))
   (via V12 3000 6000 (net B ))
   (via V12 5000 8000 (net B ))
)
