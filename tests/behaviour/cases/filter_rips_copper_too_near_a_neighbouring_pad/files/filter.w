(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net F 
 (wire (path TOP 2500  -40000 20000 -1000 20000)
    (net F ))
# Net E 
 (wire (path TOP 2500  -40000 -10000 0 -10000)
    (net E ))
)
