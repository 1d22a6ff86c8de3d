(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net GND 
 (wire (path TOP 80  4500 7500 3000 7500)
    (net GND )
    (type route))
 (wire (path BOT 80  14500 7890 3000 7890 3000 7500)
    (net GND ))
 (wire (path TOP 80  14500 7890 14500 7500)
    (net GND ))
   (via via20 3000 7500 (net GND )
    (type route) (contact GNDP))
   (via via20 14500 7890 (net GND ) (contact GNDP))
)
