(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 100  1000 1000 2000 1000 2000 2600
     7000 2600 7000 1000 9000 1000)
    (net A ))
# Net C 
 (wire (path TOP 100  4000 2880 4000 5080)
    (net C ))
 (wire (path BOTTOM 100  4000 2880 4000 500)
    (net C ))
 (wire (path BOTTOM 100  4000 5080 4000 7000)
    (net C ))
   (via via_round_30 4000 2880 (net C ))
   (via via_round_30 4000 5080 (net C ))
)
