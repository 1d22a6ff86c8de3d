(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net GND 
 (wire (path top_layer 2000 134000 166250 266000 166250)
  (shield SB ) (net GND )
 )
 (wire (path top_layer 2000 134000 153750 266000 153750)
  (shield SB ) (net GND )
 )
 (wire (path top_layer 2000 94000 86250 306000 86250)
  (shield SB ) (net GND )
 )
 (wire (path top_layer 2000 94000 73750 306000 73750)
  (shield SB ) (net GND )
 )
 (wire (path top_layer 2000 134000 171000 134000 174000 106000 174000 106000 146000
     134000 146000 134000 151000)
  (shield SB ) (net GND )
 )
 (wire (path top_layer 2000 266000 149000 266000 146000 294000 146000 294000 174000
     266000 174000 266000 169000)
  (shield SB ) (net GND )
 )
# Net SB 
 (wire (path top_layer 2500  80000 80000 320000 80000)
    (net SB ))
 (wire (path top_layer 2500  120000 160000 280000 160000)
    (net SB ))
   (via via600 120000 160000 (net SB ))
   (via via600 280000 160000 (net SB ))
)
