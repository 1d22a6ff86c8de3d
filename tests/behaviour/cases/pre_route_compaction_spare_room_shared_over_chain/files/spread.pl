 (placement 
# Placement file created by Kestrove V<version>
  (resolution mil 10)
 (place_control (flip_style rotate_first))
  (component BLOCK
   (place U1 5000 2087 front  0 )
   (place U2 5000 6263 front  0 )
   (place U3 5000 10440 front  0 )
   (place U4 20000 3756 front  0)
  )
 ) 
