(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  14000 17280 14000 5560)
    (net N1 ))
   (via via_round_30 14000 5560 (net N1 ))
)
