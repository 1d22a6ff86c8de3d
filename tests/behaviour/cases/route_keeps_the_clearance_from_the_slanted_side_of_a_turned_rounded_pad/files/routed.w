(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net A 
 (wire (path F.Cu 1500  1537000 -860000 1513713 -860000 1513713 -915750
     1537000 -915750 1537000 -925000)
    (net A ))
)
