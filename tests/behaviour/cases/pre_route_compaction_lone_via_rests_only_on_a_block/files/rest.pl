 (placement 
# Placement file created by Kestrove V<version>
  (resolution mil 10)
 (place_control (flip_style rotate_first))
  (component BLOCK
   (place U1 4000 4040 front  0 )
   (place U2 10000 6140 front  0 )
   (place U3 4000 1400 front  0)
  )
  (component SMALL
   (place S1 9400 1517 front  0)
  )
 ) 
