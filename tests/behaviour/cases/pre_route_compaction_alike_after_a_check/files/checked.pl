 (placement 
# Placement file created by Kestrove V<version>
  (resolution mil 10)
 (place_control (flip_style rotate_first))
  (component BLOCK
   (place U1 2000 2000 front  0 )
   (place U2 2000 16000 front  0 )
   (place U3 11000 2000 front  0 )
   (place U4 14000 15000 front  0 )
   (place U5 6000 3000 front  0)
  )
 ) 
