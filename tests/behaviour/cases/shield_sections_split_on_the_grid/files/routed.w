(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net GND 
 (wire (path top_layer 2500  80000 160000 59750 160000 59750 40000
     80000 40000)
    (net GND ))
 (wire (path top_layer 2000 200000 106250 129750 106250)
  (shield SIG ) (net GND )
 )
 (wire (path top_layer 2000 129750 106250 94000 106250 94000 114000 67250 114000)
  (shield SIG ) (net GND )
 )
 (wire (path top_layer 2000 67250 114000 66000 114000 66000 86000 94000 86000
     94000 93750 99250 93750)
  (shield SIG ) (net GND )
 )
 (wire (path top_layer 2000 99250 93750 169500 93750)
  (shield SIG ) (net GND )
 )
 (wire (path top_layer 2000 169500 93750 239750 93750)
  (shield SIG ) (net GND )
 )
 (wire (path top_layer 2000 239750 93750 306000 93750 306000 89750)
  (shield SIG ) (net GND )
 )
 (wire (path top_layer 2000 306000 89750 306000 86000 334000 86000 334000 114000
     323500 114000)
  (shield SIG ) (net GND )
 )
 (wire (path top_layer 2000 323500 114000 306000 114000 306000 106250 261000 106250)
  (shield SIG ) (net GND )
 )
 (wire (path top_layer 2000 261000 106250 200000 106250)
  (shield SIG ) (net GND )
 )
 (wire (path top_layer 2000  320000 160000 320000 158750 261000 158750
     261000 106250)
    (net GND ))
 (wire (path top_layer 2000  320000 160000 201750 160000 201750 106250
     200000 106250)
    (net GND ))
 (wire (path top_layer 2000  320000 160000 320000 134000 323500 134000
     323500 114000)
    (net GND ))
 (wire (path top_layer 2000  320000 40000 320000 42000 239750 42000
     239750 93750)
    (net GND ))
 (wire (path top_layer 2000  320000 40000 169500 40000 169500 93750)
    (net GND ))
 (wire (path top_layer 2000  80000 40000 99250 40000 99250 93750)
    (net GND ))
 (wire (path top_layer 2000  80000 40000 80000 42000 64750 42000
     64750 115250 67250 115250 67250 114000)
    (net GND ))
 (wire (path top_layer 2000  80000 160000 80000 158750 129750 158750
     129750 106250)
    (net GND ))
 (wire (path top_layer 2000  80000 160000 200000 160000 200000 106250)
    (net GND ))
 (wire (path top_layer 2500  320000 160000 340250 160000 340250 40000
     320000 40000)
    (net GND ))
 (wire (path top_layer 2500  320000 160000 320000 171750 80000 171750
     80000 160000)
    (net GND ))
# Net SIG 
 (wire (path top_layer 2500  320000 100000 80000 100000)
    (net SIG ))
)
