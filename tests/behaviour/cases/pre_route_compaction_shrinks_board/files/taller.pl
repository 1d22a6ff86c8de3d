 (placement 
# Placement file created by Kestrove V<version>
  (resolution mil 10)
 (place_control (flip_style rotate_first))
  (component BLOCK
   (place U1 5000 11510 front  0 )
   (place U2 5000 14930 front  0 )
   (place U3 24000 11510 front  0 )
   (place U4 24000 15490 front  0 )
   (place U5 15000 12170 front  0)
  )
 ) 
