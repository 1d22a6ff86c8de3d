(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net S 
 (wire (path M1 100  14850 3029 3150 3029)
    (net S ))
# Net L 
 (wire (path M1 100  3150 11000 14850 11000)
    (net L ))
)
