(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net GND 
 (wire (path top_layer 2500  40000 40000 360000 40000 360000 360000)
    (net GND ))
 (wire (path top_layer 3000 300500 208750 99500 208750)
  (shield SIG ) (net GND )
 )
 (wire (path top_layer 3000 300500 191250 99500 191250)
  (shield SIG ) (net GND )
 )
 (wire (path top_layer 3000  40000 40000 40000 41501 300500 41501
     300500 191250)
    (net GND ))
 (wire (path top_layer 3000  360000 360000 300500 360000 300500 208750)
    (net GND ))
 (wire (path bottom_layer 3000 208750 300500 208750 99500)
  (shield SIG2 ) (net GND )
 )
 (wire (path bottom_layer 3000 191250 300500 191250 99500)
  (shield SIG2 ) (net GND )
 )
 (wire (path bottom_layer 3000  40000 40000 40000 300500 191250 300500)
    (net GND ))
 (wire (path bottom_layer 3000  360000 360000 208750 360000 208750 300500)
    (net GND ))
# Net SIG 
 (wire (path top_layer 2500  320000 200000 80000 200000)
    (net SIG ))
# Net SIG2 
 (wire (path bottom_layer 2500  200000 320000 200000 80000)
    (net SIG2 ))
)
