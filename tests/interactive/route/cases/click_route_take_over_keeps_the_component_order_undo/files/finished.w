(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net CHAIN 
 (wire (path TOP 100  5000 5000 5000 10000)
    (net CHAIN ))
 (wire (path TOP 100  9000 5000 5000 5000)
    (net CHAIN ))
)
