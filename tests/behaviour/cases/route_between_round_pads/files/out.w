(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 100  4600 1000 7830 1000 7830 6273
     7370 6273 7370 9671 7371 9671 7371 11000
     4600 11000)
    (net A ))
)
