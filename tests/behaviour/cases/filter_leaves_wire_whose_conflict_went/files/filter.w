(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 100  5000 5000 25000 5000)
    (net A ))
# Net B 
 (wire (path BOT 100  15000 1000 15000 11000)
    (net B ))
# Net C 
 (wire (path TOP 100  5000 15000 25000 15000)
    (net C ))
)
