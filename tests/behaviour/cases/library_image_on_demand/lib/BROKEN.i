(image BROKEN
  (pin smd_pad 1 -30 0)
  (pin smd_pad 1 30 10)
)
