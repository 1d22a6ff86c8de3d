(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 1)
# Net A 
 (wire (path TOP 10  500 500 500 900)
    (net A ))
# Net B 
 (wire (path TOP 10  340 300 507 467 514 467
     533 486 533 493 740 700)
    (net B ))
)
