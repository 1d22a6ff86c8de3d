(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net GND 
 (wire (path BOT 100  15000 7000 15000 3000 25000 3000)
    (net GND ))
# Net SIG 
 (wire (path BOT 100  5000 9000 25000 9000)
    (net SIG ))
)
