(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net GND 
   (via Via600 0 0 (net GND ) (contact In1.Cu))
   (via Via600 84000 0 (net HELD )
    (type protect))
)
