(wiring
 (resolution mil 10)
  (wire (rect TOP 7000 4000 8000 6000) (net SIG1) (type normal))
  (wire (path TOP 100 10500 5000 12500 5000) (net SIG1))
  (wire (path TOP 100 10500 9000 12500 9000) (net GND))
)
