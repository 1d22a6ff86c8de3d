(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net A 
 (wire (path TOP 1500  1527341 -1032710 1543250 -1032710 1543250 -1052533
     1520687 -1052533)
    (net A ))
)
