 (placement 
# Placement file created by Kestrove V<version>
  (resolution mil 10)
 (place_control (flip_style rotate_first))
  (component BLOCK
   (place U1 5000 4923 front  0 )
   (place U2 5000 11553 front  0 )
   (place U3 5000 18370 front  0 )
   (place U4 20000 12000 front  0 (lock_type position))
  )
 ) 
