(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net A 
 (wire (path TOP 1500  1528927 -1033771 1528927 -1034125 1529549 -1034125
     1529549 -1039870 1528927 -1039870 1528927 -1052533 1520687 -1052533)
    (net A ))
)
