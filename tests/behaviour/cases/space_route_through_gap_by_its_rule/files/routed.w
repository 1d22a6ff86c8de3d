(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net S 
 (wire (path TOP 100  18800 5000 1080 5000)
    (net S ))
)
