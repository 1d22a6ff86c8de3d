(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net GND 
 (wire (path top_layer 2500  80000 30000 68250 30000 68250 150000
     73250 150000)
    (net GND ))
 (wire (path top_layer 2500  73250 150000 80000 150000)
    (net GND ))
 (wire (path top_layer 2500  80000 270000 73250 270000 73250 150000)
    (net GND ))
 (wire (path top_layer 2500  320000 30000 331750 30000 331750 150000
     320000 150000)
    (net GND ))
 (wire (path top_layer 2500  320000 270000 80000 270000)
    (net GND ))
 (wire (path top_layer 2500  320000 150000 320000 161750 326750 161750
     326750 270000 320000 270000)
    (net GND ))
# Net SA 
 (wire (path top_layer 2500  320000 80000 80000 80000)
    (net SA ))
# Net SB 
 (wire (path top_layer 2500  320000 220000 80000 220000)
    (net SB ))
)
