(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path M1 200  9000 3000 9000 6000 15000 6000
     15000 3000)
    (net A ))
   (wire (poly M1 0  2900 3100 9100 3100 9100 2900
     2900 2900 2900 3100)
    (net A )
    (type normal)
   )
# Net B 
 (wire (path M2 200  3000 11000 15000 11000)
    (net B ))
)
