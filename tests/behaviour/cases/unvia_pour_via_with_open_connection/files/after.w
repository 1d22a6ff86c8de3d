(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net P 
 (wire (path B 100  1000 1000 3000 3000)
    (net P ))
 (wire (path B 100  5000 1000 3000 3000)
    (net P ))
)
