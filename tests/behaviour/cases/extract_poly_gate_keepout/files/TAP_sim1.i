(image TAP_sim1
  (outline  (rect poly -100.00000 -100.00000 100.00000 100.00000))
  (spin G   (shapes (rect poly -60.00000 -5.00000 -20.00000 5.00000))
)
  (spin G   (shapes (rect poly 20.00000 -5.00000 60.00000 5.00000))
)
  (identical_pin G (type weak))
  (keepout(rect poly -25.00000 -35.00000 25.00000 35.00000))
)
