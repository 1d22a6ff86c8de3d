(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net S 
 (wire (path TOP 100  5400 5000 7500 5000)
    (net S ))
 (wire (path TOP 100  7500 5000 9600 5000)
    (net S ))
)
