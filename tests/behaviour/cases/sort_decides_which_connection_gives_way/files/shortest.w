(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net ACROSS 
 (wire (path TOP 100  20000 10000 20000 16560 10000 16560
     10000 10000)
    (net ACROSS ))
# Net UPWARD 
 (wire (path TOP 100  15000 16000 15000 4000)
    (net UPWARD ))
)
