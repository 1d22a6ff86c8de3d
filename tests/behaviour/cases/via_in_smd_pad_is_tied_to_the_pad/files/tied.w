(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net S 
 (wire (path BOTTOM 80  15000 5000 5300 5000)
    (net S ))
   (via via20 5300 5000 (net S ))
# Net L 
 (wire (path BOTTOM 80  15000 10000 5300 10000)
    (net L ))
   (via via20 5300 10000 (net L ))
)
