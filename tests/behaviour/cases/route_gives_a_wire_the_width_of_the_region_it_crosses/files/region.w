(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net A 
 (wire (path F.Cu 1500  60000 0 40000 0)
    (net A ))
 (wire (path F.Cu 1500  20000 0 0 0)
    (net A ))
 (wire (path F.Cu 4000  40000 0 20000 0)
    (net A ))
# Net B 
 (wire (path F.Cu 2000  60000 30000 40000 30000)
    (net B ))
 (wire (path F.Cu 2000  20000 30000 0 30000)
    (net B ))
 (wire (path F.Cu 2000  40000 30000 20000 30000)
    (net B ))
)
