(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net VCC 
 (wire (path TOP 100  4600 5000 3000 5000)
    (net VCC ))
 (wire (path BOTTOM 100  3000 5000 3000 7000 2000 7000)
    (net VCC ))
   (via via_round_30 3000 5000 (net VCC ))
   (wire (path BOTTOM 200  5400 5000 11500 5000 11500 7750) (supply)
    (net SIG1 )
    (type normal)
   )
)
