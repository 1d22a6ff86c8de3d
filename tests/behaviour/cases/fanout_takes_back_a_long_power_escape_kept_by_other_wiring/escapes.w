(wiring
  (resolution mil 10)
  (wire (path TOP 60 9000 10000 10000 10000) (net GND))
  (wire (path TOP 60 9000 10000 9000 12000) (net GND) (attr fanout))
  (via via20 9000 12000 (net GND) (attr fanout))
  (wire (path TOP 60 9000 12000 11000 12000 11000 10000) (net GND))
)
