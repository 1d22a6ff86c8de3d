(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path L2 100  4000 3000 16000 3000)
    (net A ))
# Net B 
 (wire (path L2 100  4000 4500 16000 4500)
    (net B ))
# Net C 
 (wire (path L4 100  4000 6000 16000 6000)
    (net C ))
# Net D 
 (wire (path L4 100  16000 7500 4000 7500)
    (net D ))
# Net E 
 (wire (path L2 100  4000 10000 16000 10000)
    (net E ))
)
