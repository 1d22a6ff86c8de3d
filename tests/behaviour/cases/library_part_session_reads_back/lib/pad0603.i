(padstack pad0603
  (shape (rect TOP -15 -20 15 20))
  (attach off)
)
