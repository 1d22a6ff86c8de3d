(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net WIDE 
 (wire (path TOP 5000  -29000 0 -1000 0)
    (net WIDE ))
 (wire (path TOP 2500  0 0 -1000 0)
    (net WIDE ))
 (wire (path TOP 2500  -30000 0 -29000 0)
    (net WIDE ))
)
