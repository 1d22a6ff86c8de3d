 (placement 
# Placement file created by Kestrove V<version>
  (resolution mil 10)
 (place_control (flip_style rotate_first))
  (component BLOCK
   (place U1 1610 1785 front  0 )
   (place U2 1610 5398 front  0 )
   (place U3 9214 1785 front  0 )
   (place U4 13497 6512 front  0 )
   (place U5 6315 2736 front  0)
  )
 ) 
