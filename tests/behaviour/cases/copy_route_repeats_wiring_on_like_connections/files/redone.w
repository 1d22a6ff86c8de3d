(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 100  2000 2000 4000 2000 5000 3000
     5000 4000)
    (net A ))
# Net B 
 (wire (path TOP 120  2000 7000 4000 7000 5000 8000
     5000 9000)
    (net B ))
# Net C 
 (wire (path TOP 100  8000 2000 8000 2600)
    (net C ))
   (via via30 8000 2600 (net C ))
# Net D 
 (wire (path TOP 100  8000 7000 8000 7600)
    (net D ))
   (via via30 8000 7600 (net D ))
# Net E 
 (wire (path TOP 100  13000 2000 13000 3000)
    (net E ))
 (wire (path BOTTOM 100  13000 3000 15000 3000 15000 4000)
    (net E ))
   (via via30 13000 3000 (net E ))
# Net F 
 (wire (path TOP 100  13000 7000 13000 8000)
    (net F ))
 (wire (path BOTTOM 100  13000 8000 15000 8000 15000 9000)
    (net F ))
   (via via30 13000 8000 (net F ))
# Net H 
 (wire (path TOP 100  3000 10200 3000 11800)
    (net H ))
)
