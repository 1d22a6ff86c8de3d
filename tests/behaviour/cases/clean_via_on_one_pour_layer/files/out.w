(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net GND 
 (wire (path BOT 100  10000 7000 15000 7000)
    (net GND ))
 (wire (path BOT 100  15000 7000 20000 7000)
    (net GND ))
 (wire (path BOT 100  15000 7000 15000 4000)
    (net GND ))
# Net VCC 
 (wire (path BOT 100  10000 11000 15000 11000)
    (net VCC ))
 (wire (path BOT 100  15000 11000 20000 11000)
    (net VCC ))
 (wire (path BOT 100  15000 11000 15000 13000)
    (net VCC ))
   (via via40 15000 11000 (net VCC ))
)
