(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net A 
 (wire (path TOP 1500  1520687 -1052533 1529549 -1052533 1529549 -1034832
     1528712 -1034832)
    (net A ))
)
