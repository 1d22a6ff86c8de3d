(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 100  4600 1000 7830 1000 7830 6527
     7219 6527 7219 10800 4600 10800 4600 11000)
    (net A ))
)
