(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
   (wire (poly TOP 0  3000 5000 18000 5000 18000 13000
     11000 14500 3000 13000 3000 5000)
    (net N1 )
    (type normal)
   )
# Net N3 
 (wire (path TOP 100  5000 6000 7000 6000)
    (net N3 ))
 (wire (path BOTTOM 100  5000 2000 5000 14000)
    (net N3 ))
)
