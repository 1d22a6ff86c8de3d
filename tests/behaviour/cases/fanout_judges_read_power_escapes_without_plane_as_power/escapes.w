(wiring
  (resolution mil 10)
  (wire (path TOP 60 9000 10000 9000 11000 10000 11000) (net GND) (attr fanout))
  (wire (path TOP 60 10000 10000 10000 11000) (net GND) (attr fanout))
  (wire (path TOP 60 11000 10000 11000 11000 10000 11000) (net GND) (attr fanout))
  (via via20 10000 11000 (net GND) (attr fanout))
)
