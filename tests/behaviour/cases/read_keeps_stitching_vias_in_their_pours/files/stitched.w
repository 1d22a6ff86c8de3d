(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
   (via Via600 20000 20000 (net GND ) (contact In1.Cu))
   (via Via600 20000 52000 (net GND ) (contact In1.Cu))
)
