(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
   (wire (poly M1 0  2800 2800 15200 2800 15200 3200
     2800 3200 2800 2800)
    (net A )
    (type route)
   )
   (wire (poly M2 0  2900 11100 15100 11100 15100 10900
     2900 10900 2900 11100)
    (net B )
    (type normal)
   )
)
