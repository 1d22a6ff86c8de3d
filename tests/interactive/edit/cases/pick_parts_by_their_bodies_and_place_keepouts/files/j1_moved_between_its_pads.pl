 (placement 
# Placement file created by Kestrove V<version>
  (resolution mil 10)
 (place_control (flip_style rotate_first))
  (component SOIC8
   (place U1 13000 9500 front  0)
  )
  (component CONN2
   (place J1 6000 7500 back  0)
  )
 ) 
