(wiring
 (resolution mil 10)
  (wire (poly TOP 0 3000 8000 6000 8000 6000 9000 3000 9000) (net SIG1) (type normal))
)
