(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net GND 
 (wire (path top_layer 2500  80000 160000 59999 160000 59999 40000
     80000 40000)
    (net GND ))
 (wire (path top_layer 2500  320000 160000 340001 160000 340001 40000
     320000 40000)
    (net GND ))
 (wire (path top_layer 2500  320000 160000 320000 171750 80000 171750
     80000 160000)
    (net GND ))
)
