(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net GND 
 (wire (path TOP 60  9000 10000 10000 10000)
    (net GND ))
 (wire (path TOP 60  9000 12000 11000 12000 11000 10000)
    (net GND ))
 (wire (path TOP 60  9000 10000 9000 10310)
    (net GND )
    (attr fanout))
   (via via20 9000 12000 (net GND )
    (attr fanout) (contact GNDP))
   (via via20 9000 10310 (net GND )
    (attr fanout) (contact GNDP))
)
