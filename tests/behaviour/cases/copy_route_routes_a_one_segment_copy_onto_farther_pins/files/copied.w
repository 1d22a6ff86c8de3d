(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 100  2000 2000 5000 2000)
    (net A ))
# Net B 
 (wire (path TOP 100  2000 6000 5000 6000 5600 6600)
    (net B ))
# Net C 
 (wire (path TOP 100  2000 10000 3170 10000 3170 10330
     3830 10330 3830 10000 5000 10000 5600 10600)
    (net C ))
)
