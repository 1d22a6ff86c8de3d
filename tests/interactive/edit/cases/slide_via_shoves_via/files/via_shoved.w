(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net SB 
 (wire (path TOP 100  5780 5000 8600 5000)
    (net SB ))
 (wire (path BOTTOM 100  5780 5000 5680 5000 5680 4720
     5600 4720 5600 2000)
    (net SB ))
   (via via_round_30 5780 5000 (net SB ))
# Net SC 
 (wire (path BOTTOM 100  7000 3000 7000 7000)
    (net SC ))
)
