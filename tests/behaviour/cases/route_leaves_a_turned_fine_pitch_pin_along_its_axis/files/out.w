(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net N1 
 (wire (path TOP 2540  51237 49873 58307 56943 58307 78163)
    (net N1 ))
)
