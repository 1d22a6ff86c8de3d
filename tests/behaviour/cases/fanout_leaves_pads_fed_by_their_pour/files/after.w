(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net GND 
 (wire (path TOP 60  10000 10000 10000 10310)
    (net GND )
    (attr fanout))
 (wire (path TOP 60  12000 10000 12000 10310)
    (net GND )
    (attr fanout))
   (via via20 10000 10310 (net GND )
    (attr fanout) (contact GNDP))
   (via via20 12000 10310 (net GND )
    (attr fanout) (contact GNDP))
)
