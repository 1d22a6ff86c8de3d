 (placement 
# Placement file created by Kestrove V<version>
  (resolution mil 10)
 (place_control (flip_style rotate_first))
  (component BLOCK
   (place U1 5000 2152 front  0 )
   (place U2 5000 24055 front  0 )
   (place U3 24000 2152 front  0 )
   (place U4 24000 22337 front  0 )
   (place U5 15000 4408 front  0)
  )
 ) 
