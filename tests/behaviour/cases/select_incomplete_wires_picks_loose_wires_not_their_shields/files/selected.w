(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net GND 
 (wire (path top_layer 2500  120000 210000 280000 210000)
    (net GND )
    (type protect))
 (wire (path top_layer 2000 94000 86250 306000 86250)
  (shield SB ) (net GND )
 )
 (wire (path top_layer 2000 94000 73750 306000 73750)
  (shield SB ) (net GND )
 )
# Net SB 
 (wire (path top_layer 2500  80000 80000 320000 80000)
    (net SB ))
)
