(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net S 
 (wire (path TOP 100  9600 5000 8000 5000 7800 4800
     7000 5600 6400 5000 5400 5000)
    (net S ))
)
