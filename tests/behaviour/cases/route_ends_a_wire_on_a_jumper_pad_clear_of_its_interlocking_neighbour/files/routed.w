(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net B 
 (wire (path TOP 5000  7750 0 32250 0)
    (net B ))
)
