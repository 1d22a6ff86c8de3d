(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 100  3000 1000 3000 2820 3180 2820
     3180 3000 6000 3000 6000 3500)
    (net A ))
 (wire (path BOTTOM 100  6000 3500 6000 6000 9000 6000)
    (net A ))
   (via via_round_30 6000 3500 (net A ))
# Net B 
 (wire (path TOP 100  1000 3000 3000 3000 3000 3500
     5720 3500 5720 3780 6280 3780 6280 3000
     9000 3000)
    (net B ))
)
