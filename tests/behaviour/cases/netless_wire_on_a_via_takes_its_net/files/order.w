(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net B 
 (wire (path TOP 100  2000 3000 2000 9000)
    (net B ))
 (wire (path BOTTOM 100  2000 9000 2000 13000)
    (net B ))
   (via via_round_30 2000 9000 (net B ))
# Net C 
 (wire (path TOP 100  8000 3000 8000 9000)
    (net C ))
 (wire (path BOTTOM 100  8000 9000 8000 13000)
    (net C ))
   (via via_round_30 8000 9000 (net C ))
# Net D 
 (wire (path TOP 100  14000 3000 14000 9000)
    (net D ))
 (wire (path BOTTOM 100  14000 9000 14000 13000)
    (net D ))
   (via via_round_30 14000 9000 (net D ))
)
