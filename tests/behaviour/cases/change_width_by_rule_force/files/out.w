(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net WIDE 
 (wire (path TOP 2500  -30000 0 0 0)
    (net WIDE ))
# Net THIN 
 (wire (path TOP 2500  -30000 10000 0 10000)
    (net THIN ))
# Net NEIGHBOUR 
 (wire (path TOP 2500  -20000 20000 -20000 12500 -10000 12500
     -10000 20000)
    (net NEIGHBOUR ))
)
