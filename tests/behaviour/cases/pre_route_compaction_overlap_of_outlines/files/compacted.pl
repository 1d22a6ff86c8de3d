 (placement 
# Placement file created by Kestrove V<version>
  (resolution mil 10)
 (place_control (flip_style rotate_first))
  (component BODY
   (place U1 1860 5000 front  0 )
   (place U2 4360 5000 front  0 )
   (place U3 7720 5000 front  0)
  )
 ) 
