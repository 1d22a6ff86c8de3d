 (placement 
# Placement file created by Kestrove V<version>
  (resolution mil 10)
 (place_control (flip_style rotate_first))
  (component BLOCK
   (place U1 5000 1785 front  0 )
   (place U2 5000 15785 front  0 )
   (place U3 17024 1785 front  0 )
   (place U4 27396 14724 front  0 )
   (place U5 8881 3218 front  0)
  )
 ) 
