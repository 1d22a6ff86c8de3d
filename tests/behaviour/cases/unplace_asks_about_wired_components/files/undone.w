(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 100  5400 10000 9600 10000)
    (net A ))
# Net B 
 (wire (path TOP 100  10400 10000 14600 10000)
    (net B )
    (type protect))
)
