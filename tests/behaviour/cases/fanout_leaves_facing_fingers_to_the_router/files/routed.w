(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 100  10000 1000 5000 1000 5000 9000)
    (net A ))
# Net B 
 (wire (path BOTTOM 100  10000 1000 10000 9000)
    (net B ))
# Net C 
 (wire (path TOP 100  13000 1000 13500 1000 13500 9000
     15000 9000)
    (net C ))
)
