(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
   (wire (poly TOP 0  7000 14000 7000 11000 8500 11000
     8500 14000 7000 14000)
    (net SIG1 )
    (type normal)
   )
   (wire (poly TOP 0  9500 14000 9500 11000 11000 11000
     11000 14000 9500 14000)
    (net SIG1 )
    (type normal)
   )
   (wire (poly BOTTOM 0  7000 3000 7000 1000 7500 1000
     7500 3000 7000 3000)
    (net SIG2 )
    (type normal)
   )
   (wire (poly BOTTOM 0  8500 3000 8500 1000 9000 1000
     9000 3000 8500 3000)
    (net SIG2 )
    (type normal)
   )
)
