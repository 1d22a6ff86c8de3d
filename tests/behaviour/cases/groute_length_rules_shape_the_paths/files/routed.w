(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net OVER 
 (wire (path TOP 100  5000 5000 15000 5000)
    (net OVER ))
# Net SHORT 
 (wire (path TOP 100  5000 15000 5000 18000 15000 18000
     15000 15000)
    (net SHORT ))
)
