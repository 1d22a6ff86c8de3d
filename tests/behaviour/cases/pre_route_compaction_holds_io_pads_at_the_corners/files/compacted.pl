 (placement 
# Placement file created by Kestrove V<version>
  (resolution mil 10)
 (place_control (flip_style rotate_first))
  (component BLOCK
   (place U1 2660 1819 front  0 )
   (place U2 5020 1843 front  0)
  )
  (component PAD
   (place S1 1000 400 front  0 )
   (place S2 6719 400 front  0 )
   (place W1 400 1000 front  0 )
   (place W2 400 3213 front  0 )
   (place N1 7219 3813 front  0 )
   (place N2 1000 3813 front  0 )
   (place E1 7319 2713 front  0 )
   (place E2 7319 1000 front  0)
  )
 ) 
