 (placement 
# Placement file created by Kestrove V<version>
  (resolution mil 10)
 (place_control (flip_style rotate_first))
  (component BLOCK
   (place A1 5000 5000 front  0 )
   (place A2 6000 12000 front  0 )
   (place A3 15000 1000 front  0 )
   (place A4 14000 13000 front  0 )
   (place A5 5200 1000 front  0 )
   (place F1 18000 2000 front  0 (lock_type position))
  )
 ) 
