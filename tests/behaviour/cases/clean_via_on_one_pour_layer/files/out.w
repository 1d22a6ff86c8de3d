(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net GND 
 (wire (path TOP 100  15000 4000 15000 7000)
    (net GND ))
 (wire (path TOP 100  15000 7000 10000 7000)
    (net GND ))
 (wire (path TOP 100  20000 7000 15000 7000)
    (net GND ))
   (via via40 15000 7000 (net GND ))
# Net VCC 
 (wire (path TOP 100  15000 13000 15000 11000)
    (net VCC ))
 (wire (path TOP 100  15000 11000 10000 11000)
    (net VCC ))
 (wire (path TOP 100  20000 11000 15000 11000)
    (net VCC ))
)
