(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net CHAIN 
 (wire (path TOP 100  5000 5000 5000 7500)
    (net CHAIN ))
 (wire (path TOP 100  5000 10000 5000 7500)
    (net CHAIN ))
 (wire (path TOP 100  5000 7500 10000 7500)
    (net CHAIN ))
 (wire (path TOP 100  5000 7500 2000 7500)
    (net CHAIN ))
 (wire (path TOP 100  5000 10000 8000 10000)
    (net CHAIN ))
# Net SIG 
 (wire (path TOP 100  13000 3000 18000 3000)
    (net SIG ))
)
