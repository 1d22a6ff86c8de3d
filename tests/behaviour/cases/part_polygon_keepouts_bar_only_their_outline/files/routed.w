(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net B 
 (wire (path TOP 100  28600 11000 23400 11000)
    (net B ))
# Net C 
 (wire (path TOP 100  17000 4000 19000 4000)
    (net C ))
)
