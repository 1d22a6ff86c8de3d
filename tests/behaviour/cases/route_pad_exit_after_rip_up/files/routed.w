(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 1000)
# Net B 
 (wire (path TOP 2000  24000 10000 24000 40000)
    (net B ))
)
