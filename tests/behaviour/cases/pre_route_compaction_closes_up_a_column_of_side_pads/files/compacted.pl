 (placement 
# Placement file created by Kestrove V<version>
  (resolution mil 10)
 (place_control (flip_style rotate_first))
  (component BLOCK
   (place U1 10000 1360 front  0 )
   (place U2 10000 3720 front  0)
  )
  (component PAD
   (place W1 400 1283 front  0 )
   (place W2 400 2585 front  0 )
   (place W3 400 3887 front  0)
  )
 ) 
