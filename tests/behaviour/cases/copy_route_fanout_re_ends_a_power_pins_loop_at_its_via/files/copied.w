(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net GND 
 (wire (path TOP 100  2500 4000 2500 3000)
    (net GND )
    (attr fanout))
 (wire (path TOP 100  7500 4000 7500 3000)
    (net GND )
    (attr fanout))
   (via via30 2500 3000 (net GND ))
   (via via30 7500 3000 (net GND ))
)
