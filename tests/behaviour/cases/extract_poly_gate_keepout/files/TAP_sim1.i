(image TAP_sim1
  (outline  (rect poly -100.00000 -100.00000 100.00000 100.00000))
  (spin G   (shapes (rect poly -40.00000 -5.00000 -20.00000 5.00000))
)
  (spin G   (shapes (rect poly 20.00000 -5.00000 40.00000 5.00000))
)
  (identical_pin G (type weak))
  (keepout(rect poly -25.00000 -35.00000 25.00000 35.00000))
  (keepout(polygon poly 0.00000 45.00000 55.00000 45.00000 83.90000 0.00000 95.20000 
    -45.00000 83.90000 -45.00000 55.00000 45.00000 55.00000 ))
)
