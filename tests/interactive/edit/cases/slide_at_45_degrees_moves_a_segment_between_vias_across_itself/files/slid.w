(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 100  500 1000 1600 1000 3600 3000
     8000 3000)
    (net A ))
   (via via_round_30 3800 3280 (net C ))
)
