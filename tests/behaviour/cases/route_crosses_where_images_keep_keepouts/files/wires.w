(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net A 
 (wire (path F.Cu 2500  -40000 0 40000 0)
    (net A ))
# Net C 
 (wire (path F.Cu 2500  30000 60000 30000 72750 85000 72750
     85000 60000)
    (net C ))
)
