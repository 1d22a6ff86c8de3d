(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 100  1500 1000 1500 3350 10000 3350)
    (net A ))
 (wire (path BOTTOM 100  10000 3350 10000 6000 15000 6000)
    (net A ))
   (via via_round_30 10000 3350 (net A ))
# Net B 
 (wire (path TOP 100  1000 3000 19000 3000)
    (net B ))
)
