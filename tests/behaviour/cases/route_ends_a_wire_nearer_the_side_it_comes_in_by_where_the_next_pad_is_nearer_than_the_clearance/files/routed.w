(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net A 
 (wire (path F.Cu 2500  -50000 0 -710 0)
    (net A ))
)
