(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
   (wire (poly TOP 0  7000 14000 7000 11000 9000 11000
     9000 12000 8500 12000 8500 13000 9000 13000
     9000 14000 7000 14000)
     (poly TOP 0  9000 14000 9000 13000 9500 13000
     9500 12000 9000 12000 9000 11000 11000 11000
     11000 14000 9500 14000 9000 14000)
    (net SIG1 )
    (type normal)
   )
   (wire (rect BOTTOM 7000 1000 9000 3000)
    (net SIG2 )
    (type normal)
   )
)
