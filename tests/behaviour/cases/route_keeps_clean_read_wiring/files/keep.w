(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 100  5000 5000 12000 5000 12000 8000)
    (net A ))
 (wire (path BOT 100  12000 8000 18000 8000 18000 5000
     25000 5000)
    (net A ))
   (via via40 12000 8000 (net A ))
# Net B 
 (wire (path TOP 100  5000 15000 25000 15000)
    (net B ))
)
