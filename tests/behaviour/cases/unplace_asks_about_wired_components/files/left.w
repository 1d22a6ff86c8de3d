(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net B 
 (wire (path TOP 100  10400 10000 14600 10000)
    (net B )
    (type protect))
)
