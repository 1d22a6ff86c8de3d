(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net B 
 (wire (path TOP 5000  7750 0 40000 0)
    (net B ))
)
