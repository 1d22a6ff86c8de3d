(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path JUMP 100  4000 7600 11000 7600)
    (net A ))
# Net B 
 (wire (path JUMP 100  6000 7000 9000 7000)
    (net B ))
 (wire (path BOTTOM 100  6000 3000 6000 7000)
    (net B ))
 (wire (path BOTTOM 100  9000 7000 9000 3000)
    (net B ))
   (via via_round_30 6000 7000 (net B ))
   (via via_round_30 9000 7000 (net B ))
)
