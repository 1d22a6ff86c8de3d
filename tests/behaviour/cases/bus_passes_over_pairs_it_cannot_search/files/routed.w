(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A1 
 (wire (path TOP 100  3100 6000 3000 6000 3000 3000)
    (net A1 ))
# Net A2 
 (wire (path TOP 100  3700 6000 3600 6000 3600 3000)
    (net A2 ))
# Net B1 
 (wire (path TOP 100  6100 6000 6000 6000 6000 3000)
    (net B1 ))
# Net B2 
 (wire (path TOP 100  6600 3000 6700 3000 6700 6000)
    (net B2 ))
)
