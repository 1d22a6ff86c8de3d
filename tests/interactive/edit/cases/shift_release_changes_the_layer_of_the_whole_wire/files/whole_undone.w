(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net SA 
 (wire (path TOP 100  3000 5000 9000 5000 9000 10000
     15000 10000)
    (net SA ))
# Net SB 
 (wire (path TOP 100  3000 8000 7000 8000 7000 13000
     15000 13000)
    (net SB )
    (type protect))
)
