 (placement 
# Placement file created by Kestrove V<version>
  (resolution mil 10)
 (place_control (flip_style rotate_first))
  (component HOLE
   (place MH1 5000 2693 front  0)
  )
  (component BLOCK
   (place U1 5000 7360 front  0 )
   (place U2 20000 5194 front  0)
  )
 ) 
