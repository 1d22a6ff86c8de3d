(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net GND 
 (wire (path TOP 80  4500 7890 4500 7500)
    (net GND ))
 (wire (path TOP 80  15000 7540 15000 7000)
    (net GND ))
   (via via20 4500 7890 (net GND ) (contact GNDP))
   (via via20 15000 7540 (net GND ) (contact GNDP))
# Net VCC 
 (wire (path TOP 80  5500 7890 5500 7500)
    (net VCC ))
 (wire (path TOP 80  15000 8440 15000 8000)
    (net VCC ))
   (via via20 5500 7890 (net VCC ) (contact VCCP))
   (via via20 15000 8440 (net VCC ) (contact VCCP))
)
