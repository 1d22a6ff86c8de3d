(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 100  2000 2000 4000 2000 5000 3000
     5000 4000)
    (net A ))
# Net C 
 (wire (path TOP 100  8000 2000 8000 2600)
    (net C ))
   (via via30 8000 2600 (net C ))
# Net E 
 (wire (path TOP 100  13000 2000 13000 3000)
    (net E ))
 (wire (path BOTTOM 100  13000 3000 15000 3000 15000 4000)
    (net E ))
   (via via30 13000 3000 (net E ))
# Net H 
 (wire (path TOP 100  3000 10200 3000 11800)
    (net H ))
# Net K 
 (wire (path TOP 100  18000 10000 16000 10000 15000 11000
     15000 12000)
    (net K ))
)
