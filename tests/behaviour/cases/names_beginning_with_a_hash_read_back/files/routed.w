(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net "#GND" 
 (wire (path TOP 100  4000 3000 14000 3000)
    (net "#GND" ))
# Net N# 
 (wire (path TOP 100  4000 9000 14000 9000)
    (net N# ))
)
