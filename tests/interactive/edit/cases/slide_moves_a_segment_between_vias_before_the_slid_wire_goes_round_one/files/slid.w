(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 100  1000 1000 2000 1000 2000 2600
     7000 2600 7000 1000 9000 1000)
    (net A ))
   (via via_round_30 4000 5080 (net C ))
)
