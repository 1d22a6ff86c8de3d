(image R0603
  (outline (rect signal -50 -30 50 30))
  (pin pad0603 1 -30 0)
  (pin pad0603 2 30 0 (rotate 90))
  (keepout (rect TOP -10 -10 10 10))
)
