(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 1)
# Net A 
 (wire (path TOP 10  300 150 667 517 667 558
     708 558 900 750 1100 850)
    (net A ))
)
