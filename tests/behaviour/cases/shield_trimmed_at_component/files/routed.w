(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net GND 
 (wire (path top_layer 2500  80000 40000 68250 40000 68250 160000
     80000 160000)
    (net GND ))
 (wire (path top_layer 2000 306000 106250 113000 106250)
  (shield SIG ) (net GND )
 )
 (wire (path top_layer 2000 306000 93750 113000 93750)
  (shield SIG ) (net GND )
 )
 (wire (path top_layer 2000  320000 40000 306000 40000 306000 93750)
    (net GND ))
 (wire (path top_layer 2000  320000 160000 320000 157999 306000 157999
     306000 106250)
    (net GND ))
 (wire (path top_layer 2500  80000 160000 320000 160000)
    (net GND ))
 (wire (path top_layer 2500  320000 160000 331750 160000 331750 40000
     320000 40000)
    (net GND ))
# Net SIG 
 (wire (path top_layer 2500  320000 100000 80000 100000)
    (net SIG ))
)
