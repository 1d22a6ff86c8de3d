(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net SA 
 (wire (path TOP 100  5000 5000 3000 5000)
    (net SA ))
   (via via_round_30 5000 5000 (net SA ))
# Net SB 
 (wire (path TOP 100  8600 5000 5600 5000)
    (net SB ))
 (wire (path BOTTOM 100  5600 5000 5600 2000)
    (net SB ))
   (via via_round_30 5600 5000 (net SB ))
# Net SC 
 (wire (path BOTTOM 100  7000 3000 7000 7000)
    (net SC ))
)
