(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net A 
 (wire (path top_layer 2500  40000 200000 120000 200000)
    (net A ))
 (wire (path top_layer 2500  120000 200000 170000 200000)
    (net A ))
 (wire (path bottom_layer 2500  170000 200000 240000 200000)
    (net A ))
 (wire (path top_layer 2500  240000 200000 280000 200000)
    (net A ))
 (wire (path top_layer 2500  280000 200000 360000 200000)
    (net A ))
   (via via600 170000 200000 (net A ))
   (via via600 240000 200000 (net A ))
# Net B 
 (wire (path top_layer 2500  200000 40000 200000 120000)
    (net B ))
 (wire (path bottom_layer 2500  200000 120000 200000 280000)
    (net B ))
 (wire (path top_layer 2500  200000 280000 200000 360000)
    (net B ))
)
