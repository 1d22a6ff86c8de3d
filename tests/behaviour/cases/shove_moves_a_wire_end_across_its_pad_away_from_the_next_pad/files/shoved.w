(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 1)
# Net A 
 (wire (path TOP 10  400 400 476 400 476 500)
    (net A ))
# Net C 
 (wire (path TOP 10  500 500 500 650 600 650)
    (net C ))
)
