(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
   (wire (poly TOP 0  7000 11000 10000 11000 10000 14000
     7000 14000 7000 11000)
    (net SIG1 )
    (type normal)
   )
   (wire (poly TOP 0  9000 12000 12000 12000 12000 14500
     9000 14500 9000 12000)
    (net SIG1 )
    (type normal)
   )
   (wire (poly BOTTOM 0  11000 13000 13000 13000 13000 14500
     11000 14500 11000 13000)
    (net SIG1 )
    (type normal)
   )
   (wire (poly TOP 0  14500 3000 16000 3000 16000 5000
     14500 5000 14500 3000)
    (net SIG1 )
    (type normal)
   )
   (wire (poly TOP 0  13000 2000 15000 2000 15000 4000
     13000 4000 13000 2000)
    (net SIG2 )
    (type normal)
   )
)
