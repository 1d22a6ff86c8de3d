(image R0603
  (pin smd_pad 1 -30 0)
  (pin smd_pad 2 30 0)
)
