(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net GND 
 (wire (path TOP 100  12000 7000 12000 13310 18000 13310
     18000 7000)
    (net GND ))
# Net SIG 
 (wire (path BOT 100  15000 14000 15000 1000)
    (net SIG ))
)
