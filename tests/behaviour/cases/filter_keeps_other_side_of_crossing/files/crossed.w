(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path BOT 100  5000 10000 25000 10000)
    (net A ))
)
