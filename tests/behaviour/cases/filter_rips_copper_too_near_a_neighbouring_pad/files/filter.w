(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net A 
 (wire (path TOP 2500  -250 0 -40000 0)
    (net A ))
# Net C 
 (wire (path TOP 2500  -250 10000 -40000 10000)
    (net C ))
# Net F 
 (wire (path TOP 2500  -40000 20000 -1000 20000)
    (net F ))
# Net E 
 (wire (path TOP 2500  -40000 -10000 0 -10000)
    (net E ))
)
