 (placement 
# Placement file created by Kestrove V<version>
  (resolution mil 10)
 (place_control (flip_style rotate_first))
  (component BLOCK
   (place U1 8000 1510 front  0 )
   (place U2 8000 6057 front  0 )
   (place U3 24000 1726 front  0 )
   (place U4 24000 5507 front  0)
  )
  (component ROW
   (place J1 2000 2961 front  0 )
   (place J2 15000 2961 front  0)
  )
 ) 
