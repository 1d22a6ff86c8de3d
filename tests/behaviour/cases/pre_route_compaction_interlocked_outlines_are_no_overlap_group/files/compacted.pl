 (placement 
# Placement file created by Kestrove V<version>
  (resolution mil 10)
 (place_control (flip_style rotate_first))
  (component ELL
   (place U1 1860 5000 front  0 )
   (place U2 3060 6200 front  180 )
   (place U3 6438 5000 front  0)
  )
 ) 
