(image GATE
  (outline (rect signal -50 -50 250 50))
  (pin pad A 0 0)
  (pin pad B 200 0)
  (pin pad Y 100 0)
  (identical_pin (type must_join) A B)
)
