(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net A 
 (wire (path B.Cu 1500  1491546 -1049000 1491546 -1042345 1492825 -1041066)
    (net A ))
# Net B 
 (wire (path B.Cu 1500  1488038 -1045569 1488038 -1036390)
    (net B ))
)
