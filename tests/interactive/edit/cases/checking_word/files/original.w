(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net SA 
 (wire (path TOP 100  3000 5000 9000 5000)
    (net SA ))
# Net SB 
 (wire (path TOP 100  1000 5250 11000 5250)
    (net SB ))
)
