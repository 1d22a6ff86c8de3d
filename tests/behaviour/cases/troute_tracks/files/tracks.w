(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path L1 100  4096 5500 2100 5500)
    (net A ))
 (wire (path L1 100  21900 5450 21900 5500 20480 5500)
    (net A ))
 (wire (path L1 100  4096 5500 20480 5500)
    (net A ))
# Net B 
 (wire (path L1 100  4096 4500 2100 4500)
    (net B ))
 (wire (path L1 100  21900 4450 21900 4500 20480 4500)
    (net B ))
 (wire (path L1 100  4096 4500 20480 4500)
    (net B ))
# Net C 
 (wire (path L1 100  4096 3500 2100 3500)
    (net C ))
 (wire (path L1 100  21900 3450 21900 3500 20480 3500)
    (net C ))
 (wire (path L1 100  4096 3500 20480 3500)
    (net C ))
# Net D 
 (wire (path L1 100  4096 2500 2100 2500)
    (net D ))
 (wire (path L1 100  21900 2450 21900 2500 20480 2500)
    (net D ))
 (wire (path L1 100  4096 2500 20480 2500)
    (net D ))
)
