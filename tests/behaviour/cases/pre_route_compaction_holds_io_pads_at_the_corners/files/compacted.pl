 (placement 
# Placement file created by Kestrove V<version>
  (resolution mil 10)
 (place_control (flip_style rotate_first))
  (component BLOCK
   (place U1 2660 1630 front  0 )
   (place U2 5020 1779 front  0)
  )
  (component PAD
   (place S1 1000 400 front  0 )
   (place S2 6680 400 front  0 )
   (place W1 400 1100 front  0 )
   (place W2 400 2341 front  0 )
   (place N1 7380 3301 front  0 )
   (place N2 1360 3301 front  0 )
   (place E1 7480 2246 front  0 )
   (place E2 7480 500 front  0)
  )
 ) 
