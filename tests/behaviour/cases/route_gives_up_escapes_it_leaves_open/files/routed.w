(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 60  9250 9250 9250 6000 25000 6000)
    (net A ))
# Net B 
 (wire (path TOP 60  16000 13000 10750 13000 10750 10750)
    (net B ))
)
