(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net LONG 
 (wire (path TOP 100  3000 3000 13000 3000)
    (net LONG ))
# Net FREE 
 (wire (path TOP 100  3000 9000 13000 9000)
    (net FREE ))
)
