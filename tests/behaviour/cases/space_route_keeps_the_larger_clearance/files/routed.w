(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net S 
 (wire (path TOP 100  18800 5200 10230 5200 10230 8130
     9720 8130 9720 8100 1080 8100 1080 5000)
    (net S ))
)
