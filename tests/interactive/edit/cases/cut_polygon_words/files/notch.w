(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
   (wire (poly TOP 0  7000 14000 7000 13000 7500 13000
     7500 12000 7000 12000 7000 11000 11000 11000
     11000 14000 7000 14000)
    (net SIG1 )
    (type normal)
   )
   (wire (rect BOTTOM 7000 1000 9000 3000)
    (net SIG2 )
    (type normal)
   )
)
