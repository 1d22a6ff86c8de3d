 (placement 
# Placement file created by Kestrove V<version>
  (resolution mil 10)
 (place_control (flip_style rotate_first))
  (component BLOCK
   (place U1 5000 3313 front  0 )
   (place U2 5000 9944 front  0 )
   (place U3 5000 13834 front  0 )
   (place U4 20000 1944 front  0)
  )
 ) 
