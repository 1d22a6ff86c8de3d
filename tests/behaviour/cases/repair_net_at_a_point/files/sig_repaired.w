(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net SIG 
 (wire (path TOP 100  5000 7000 25000 7000)
    (net SIG ))
# Net OTHER 
 (wire (path TOP 100  5000 13000 25000 13000)
    (net OTHER ))
 (wire (path BOT 100  5000 13000 25000 13000)
    (net OTHER ))
)
