 (placement 
# Placement file created by Kestrove V<version>
  (resolution mil 10)
 (place_control (flip_style rotate_first))
  (component BLOCK
   (place U1 6000 1400 front  0 )
   (place U2 6000 9360 front  0)
  )
  (component CELL
   (place X1 5000 5200 front  0 )
   (place X2 10000 5200 front  0 )
   (place X3 15000 5200 front  0)
  )
 ) 
