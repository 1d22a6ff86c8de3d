 (placement 
# Placement file created by Kestrove V<version>
  (resolution mil 10)
 (place_control (flip_style rotate_first))
  (component BLOCK
   (place U1 15000 16384 front  0 )
   (place U2 18000 7384 front  0 )
   (place U3 5000 11527 front  0)
  )
 ) 
