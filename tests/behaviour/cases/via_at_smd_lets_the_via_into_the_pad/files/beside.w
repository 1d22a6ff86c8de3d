(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net S 
 (wire (path BOTTOM 100  14250 7000 15000 7000)
    (net S ))
 (wire (path TOP 100  5000 7000 14250 7000)
    (net S ))
   (via via30 14250 7000 (net S ))
)
