(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net LONG 
 (wire (path TOP 100  10000 10000 4355 10000 0 5645
     0 0)
    (net LONG ))
# Net TWIN 
 (wire (path TOP 100  30000 10000 22500 10000 20000 7500
     20000 0)
    (net TWIN ))
)
