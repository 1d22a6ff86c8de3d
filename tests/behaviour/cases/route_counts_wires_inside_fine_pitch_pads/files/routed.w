(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net A 
 (wire (path TOP 2000  0 0 4300 0)
    (net A ))
)
