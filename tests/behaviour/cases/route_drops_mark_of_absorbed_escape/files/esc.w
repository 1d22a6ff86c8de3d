(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 100  15000 5000 5000 5000)
    (net A ))
# Net B 
 (wire (path TOP 100  3000 6000 7000 6000)
    (net B )
    (type protect))
)
