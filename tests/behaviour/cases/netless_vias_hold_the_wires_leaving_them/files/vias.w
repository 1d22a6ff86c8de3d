(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path BOTTOM 100  2000 3000 2000 8000)
    (net A ))
 (wire (path BOTTOM 100  6000 3000 6000 10000)
    (net A ))
 (wire (path TOP 100  6000 3000 10000 3000)
    (net A ))
 (wire (path TOP 100  2000 3000 6000 3000)
    (net A ))
   (via via_round_30 2000 3000 (net A ))
   (via via_round_30 6000 3000 (net A ))
)
