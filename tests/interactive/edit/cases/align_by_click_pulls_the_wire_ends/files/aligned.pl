 (placement 
# Placement file created by Kestrove V<version>
  (resolution mil 10)
 (place_control (flip_style rotate_first))
  (component R0805
   (place R1 5000 7500 front  0 )
   (place R2 5000 10000 front  90)
  )
  (component SOIC8
   (place U1 13000 7500 front  0)
  )
  (component CONN2
   (place J1 2000 7500 back  0)
  )
 ) 
