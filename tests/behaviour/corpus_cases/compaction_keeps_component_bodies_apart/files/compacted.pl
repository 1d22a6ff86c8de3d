 (placement 
# Placement file created by Kestrove V<version>
  (resolution um 10)
 (place_control (flip_style rotate_first))
  (component Resistor_THT:R_Box_L13.0mm_W4.0mm_P9.00mm
   (place R2 1503942 -385500 front  180)
  )
  (component Resistor_THT:R_Box_L13.0mm_W4.0mm_P9.00mm::1
   (place R1 1554742 -296600 front  0)
  )
  (component LED_THT:OP505A
   (place Q1 1576014 -1200000 front  0)
  )
  (component Connector_JST:JST_XH_B4B-XH-A_1x04_P2.50mm_Vertical
   (place J1 1415042 -296600 front  0)
  )
  (component LED_THT:LED_D5.0mm
   (place D1 1563514 -372800 front  0)
  )
 ) 
