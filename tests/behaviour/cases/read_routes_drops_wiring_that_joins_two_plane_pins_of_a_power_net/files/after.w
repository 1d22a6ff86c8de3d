(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net A 
 (wire (path F.Cu 1500  0 0 60000 0)
    (net A ))
)
