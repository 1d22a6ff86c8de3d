(wiring
 (resolution mil 10)
  (wire (rect TOP 7000 4000 8000 6000) (net SIG1) (type normal))
  (wire (poly TOP 0 10000 4000 11000 4000 11000 5000 10000 5000 10000 4000) (net SIG1) (type normal))
  (wire (path TOP 100 5400 5000 7500 5000) (net SIG1))
  (wire (rect BOTTOM 16000 2000 17000 3000) (net VCC) (type protect))
)
