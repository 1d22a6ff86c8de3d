 (placement 
# Placement file created by Kestrove V<version>
  (resolution mil 10)
 (place_control (flip_style rotate_first))
  (component BLOCK
   (place U1 1610 1610 front  0 )
   (place U2 1610 4470 front  0 )
   (place U3 7990 1610 front  0 )
   (place U4 8650 5590 front  0 )
   (place U5 5130 2270 front  0)
  )
 ) 
