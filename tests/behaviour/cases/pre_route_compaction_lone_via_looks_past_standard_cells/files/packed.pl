 (placement 
# Placement file created by Kestrove V<version>
  (resolution mil 10)
 (place_control (flip_style rotate_first))
  (component BLOCK
   (place U1 4000 5743 front  0 )
   (place U2 10000 10320 front  0 )
   (place U3 4000 2055 front  0)
  )
  (component CELL
   (place X1 13000 4294 front  0)
  )
 ) 
