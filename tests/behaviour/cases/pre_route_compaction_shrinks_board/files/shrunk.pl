 (placement 
# Placement file created by Kestrove V<version>
  (resolution mil 10)
 (place_control (flip_style rotate_first))
  (component BLOCK
   (place U1 1610 1785 front  0 )
   (place U2 1610 15785 front  0 )
   (place U3 9442 1785 front  0 )
   (place U4 13164 14724 front  0 )
   (place U5 4752 3218 front  0)
  )
 ) 
