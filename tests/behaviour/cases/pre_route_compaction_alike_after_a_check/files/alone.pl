 (placement 
# Placement file created by Kestrove V<version>
  (resolution mil 10)
 (place_control (flip_style rotate_first))
  (component BLOCK
   (place U1 5000 2000 front  0 )
   (place U2 5000 16000 front  0 )
   (place U3 17000 2000 front  0 )
   (place U4 27000 15000 front  0 )
   (place U5 9000 3000 front  0)
  )
 ) 
