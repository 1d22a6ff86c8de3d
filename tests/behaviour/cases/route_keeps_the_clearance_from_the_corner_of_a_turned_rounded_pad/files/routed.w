(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net A 
 (wire (path F.Cu 1500  1539250 -860000 1513713 -860000 1513713 -925000
     1539250 -925000)
    (net A ))
)
