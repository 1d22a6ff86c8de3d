(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net GND 
 (wire (path top_layer 2500  80000 40000 320000 40000)
    (net GND ))
 (wire (path bottom_layer 7500 93251 100000 306749 100000)
  (shield SIG ) (net GND )
 )
 (wire (path bottom_layer 1500  320000 40000 93251 40000 93251 100000)
    (net GND ))
# Net SIG 
 (wire (path top_layer 2500  80000 100000 320000 100000)
    (net SIG ))
)
