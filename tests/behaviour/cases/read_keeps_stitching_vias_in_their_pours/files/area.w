(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
   (wire (poly B.Cu 0  50000 5000 80000 5000 80000 35000
     50000 35000 50000 5000)
    (net GND )
    (type route)
   )
   (via Via600 65000 20000 (net GND ) (contact In1.Cu))
)
