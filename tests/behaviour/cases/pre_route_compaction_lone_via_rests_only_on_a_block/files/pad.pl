 (placement 
# Placement file created by Kestrove V<version>
  (resolution mil 10)
 (place_control (flip_style rotate_first))
  (component BLOCK
   (place U1 4000 8580 front  0 )
   (place U2 10000 10680 front  0 )
   (place U3 4000 3146 front  0)
  )
  (component PAD
   (place P1 9400 6500 front  0)
  )
 ) 
