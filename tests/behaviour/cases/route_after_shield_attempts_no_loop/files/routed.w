(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net GND 
 (wire (path top_layer 2500  40000 40000 360000 40000 360000 360000)
    (net GND ))
 (wire (path top_layer 3000 200000 208750 191250 208750)
  (shield SIG ) (net GND )
 )
 (wire (path top_layer 3000  360000 360000 358499 360000 358499 265001
     200000 265001 200000 208750)
    (net GND ))
 (wire (path top_layer 3000 191250 208750 99500 208750 99500 219500 60500 219500
     60500 180500 99500 180500 99500 191250 191250 191250)
  (shield SIG ) (net GND )
 )
 (wire (path top_layer 3000 208750 191250 300500 191250 300500 180500 339500 180500
     339500 219500 300500 219500 300500 208750 208750 208750)
  (shield SIG ) (net GND )
 )
 (wire (path top_layer 3000 191250 191250 208750 191250)
  (shield SIG ) (net GND )
 )
 (wire (path top_layer 3000 208750 208750 200000 208750)
  (shield SIG ) (net GND )
 )
 (wire (path bottom_layer 3000 208750 200000 208750 191250)
  (shield SIG2 ) (net GND )
 )
 (wire (path bottom_layer 3000  360000 360000 265001 360000 265001 200000
     208750 200000)
    (net GND ))
 (wire (path bottom_layer 3000 208750 208750 208750 200000)
  (shield SIG2 ) (net GND )
 )
 (wire (path bottom_layer 3000 208750 191250 208750 99500 219500 99500 219500 60500
     180500 60500 180500 99500 191250 99500 191250 191250)
  (shield SIG2 ) (net GND )
 )
 (wire (path bottom_layer 3000 191250 191250 191250 208750)
  (shield SIG2 ) (net GND )
 )
 (wire (path bottom_layer 3000 191250 208750 191250 300500 180500 300500 180500 339500
     219500 339500 219500 300500 208750 300500 208750 208750)
  (shield SIG2 ) (net GND )
 )
   (via via600 208750 208750 (net GND ))
   (via via600 208750 191250 (net GND ))
   (via via600 191250 191250 (net GND ))
   (via via600 191250 208750 (net GND ))
# Net SIG 
 (wire (path top_layer 2500  320000 200000 80000 200000)
    (net SIG ))
# Net SIG2 
 (wire (path bottom_layer 2500  200000 320000 200000 80000)
    (net SIG2 ))
)
