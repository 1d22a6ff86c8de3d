(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 100  4600 5000 6000 5000)
    (net A ))
 (wire (path TOP 100  6600 9000 6000 9000 6000 5000)
    (net A ))
 (wire (path TOP 100  6000 5000 9550 5000)
    (net A ))
# Net B 
 (wire (path TOP 100  5400 5000 5400 7000)
    (net B ))
 (wire (path TOP 100  5400 7000 2000 7000 2000 8500)
    (net B ))
   (via via_round_30 5400 7000 (net B ))
# Net C 
 (wire (path TOP 100  10400 5000 10400 7000)
    (net C ))
 (wire (path BOTTOM 100  10400 7080 10400 9500 2000 9500)
    (net C ))
   (via via_round_30 10400 7000 (net C ))
# Net D 
 (wire (path TOP 100  7400 9000 10000 9000)
    (net D ))
 (wire (path TOP 100  10030 9000 12600 9000)
    (net D ))
)
