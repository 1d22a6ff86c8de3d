 (placement 
# Placement file created by Kestrove V<version>
  (resolution mil 10)
 (place_control (flip_style rotate_first))
  (component BLOCK
   (place U1 5000 2100 front  0 )
   (place U2 5000 6300 front  0 )
   (place U3 5000 10500 front  0 )
   (place U4 20000 2100 front  0)
  )
 ) 
