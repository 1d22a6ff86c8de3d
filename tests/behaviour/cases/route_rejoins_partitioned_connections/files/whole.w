(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path L1 100  2100 5579 21900 5579)
    (net A ))
# Net B 
 (wire (path L1 100  2100 4579 21900 4579)
    (net B ))
# Net C 
 (wire (path L1 100  2100 3579 21900 3579)
    (net C ))
# Net D 
 (wire (path L1 100  2100 2579 21900 2579)
    (net D ))
)
