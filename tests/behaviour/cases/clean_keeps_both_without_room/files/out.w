(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 100  300 3000 300 4650 19700 4650
     19700 3000)
    (net A ))
# Net B 
 (wire (path TOP 100  300 7000 4000 7000 4000 4650
     16000 4650 16000 7000 19700 7000)
    (net B ))
)
