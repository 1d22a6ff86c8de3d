(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net SA 
 (wire (path TOP 100  3000 5000 3000 6000 7000 6000
     7000 5000)
    (net SA ))
# Net SB 
 (wire (path TOP 100  1000 6500 11000 6500)
    (net SB ))
 (wire (path TOP 100  11000 6500 13000 6500)
    (net SB ))
   (via via_round_30 11000 6500 (net SB ))
)
