(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net GND 
 (wire (path BOT 100  15000 7500 15000 3000 25000 3000)
    (net GND ))
# Net SIG 
 (wire (path BOT 100  5000 9000 5000 13310 25000 13310
     25000 9000)
    (net SIG ))
)
