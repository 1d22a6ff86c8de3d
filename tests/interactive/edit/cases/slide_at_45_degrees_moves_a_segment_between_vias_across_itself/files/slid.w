(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 100  500 1000 1600 1000 3600 3000
     8000 3000)
    (net A ))
# Net C 
 (wire (path TOP 100  1500 3280 3800 3280)
    (net C ))
 (wire (path BOTTOM 100  1500 3280 1500 500)
    (net C ))
 (wire (path BOTTOM 100  3800 3280 3800 500)
    (net C ))
   (via via_round_30 1500 3280 (net C ))
   (via via_round_30 3800 3280 (net C ))
)
