(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
   (wire (poly TOP 0  4500 9000 4500 9500 3500 9500
     3500 9000 3000 9000 3000 8000 5600 8000
     5600 9000 4500 9000)
    (net SIG1 )
    (type normal)
   )
)
