(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net P 
 (wire (path TOP 1500  0 -30000 0 -1360)
    (net P ))
 (wire (path BOTTOM 1500  0 -1360 0 -20000)
    (net P ))
   (via via500 0 -1360 (net P ))
# Net Q 
 (wire (path TOP 1500  1000 30000 1000 5140)
    (net Q ))
 (wire (path BOTTOM 1500  1000 5140 1000 20000)
    (net Q ))
   (via via500 1000 5140 (net Q ))
# Net T 
 (wire (path TOP 1500  -15000 -25000 15000 -25000)
    (net T ))
# Net U 
 (wire (path TOP 1500  -15000 25000 15000 25000)
    (net U ))
)
