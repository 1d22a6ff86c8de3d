(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
   (wire (poly B.Cu 0  50000 5000 80000 5000 80000 35000
     50000 35000 50000 5000)
    (net GND )
    (type route)
   )
   (via Via600 65000 20000 (net GND ) (contact In1.Cu))
   (wire (poly B.Cu 0  10000 45000 30000 45000 30000 65000
     10000 65000 10000 45000)
    (net SIG )
    (type route)
   )
   (via Via600 20000 50000 (net SIG ))
)
