(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net GND 
 (wire (path TOP 100  15750 7000 15000 7000)
    (net GND ))
 (wire (path BOT 100  18050 7000 15750 7000)
    (net GND ))
   (via via40 15750 7000 (net GND ))
)
