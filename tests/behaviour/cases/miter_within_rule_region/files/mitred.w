(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net INSIDE 
 (wire (path TOP 100  2000 2000 2000 9930 2070 10000
     10000 10000)
    (net INSIDE ))
# Net NARROW 
 (wire (path TOP 100  14000 2000 14000 9930 14070 10000
     22000 10000)
    (net NARROW ))
# Net OUTSIDE 
 (wire (path TOP 100  26000 2000 26000 8000 28000 10000
     34000 10000)
    (net OUTSIDE ))
)
