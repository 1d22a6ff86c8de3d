(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
   (wire (rect TOP 5000 4500 5600 5500)
    (net GND )
    (type normal)
   )
   (wire (rect TOP 10000 10000 11000 11000)
    (net SIG1 )
    (type normal)
   )
# Special Net 
   (wire (poly BOTTOM 0  1000 1000 3000 1000 3000 3000
     1000 1000)
    (net sp_net1 )
    (type normal)
   )
)
