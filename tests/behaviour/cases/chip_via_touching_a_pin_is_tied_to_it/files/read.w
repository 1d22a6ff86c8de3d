(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net S 
 (wire (path M2 100  3150 3000 15000 3000)
    (net S ))
   (via v12 3150 3000 (net S ))
   (via v12 15000 3000 (net S ))
# Net L 
   (via v12 3150 11000 (net L ))
)
