(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 1)
# Net A 
 (wire (path TOP 10  300 300 300 349 330 349
     330 800)
    (net A ))
)
