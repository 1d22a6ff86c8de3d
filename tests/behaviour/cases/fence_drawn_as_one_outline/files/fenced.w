(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net S 
 (wire (path TOP 100  5000 7000 5000 3690 15000 3690
     15000 7000)
    (net S ))
)
