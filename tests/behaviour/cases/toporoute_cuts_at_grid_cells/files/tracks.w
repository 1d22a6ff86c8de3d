(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path L1 100  22000 5500 2050 5500)
    (net A ))
# Net B 
 (wire (path L1 100  22000 4500 2050 4500)
    (net B ))
# Net C 
 (wire (path L1 100  22000 3500 2050 3500)
    (net C ))
# Net D 
 (wire (path L1 100  22000 2500 2050 2500)
    (net D ))
)
