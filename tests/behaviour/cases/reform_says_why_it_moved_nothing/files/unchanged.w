(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 100  2000 5000 7000 5000 7000 9000)
    (net A ))
# Net B 
 (wire (path TOP 100  3000 2000 3000 8000)
    (net B ))
# Net C 
 (wire (path TOP 100  4000 2000 4000 8000)
    (net C ))
# Net D 
 (wire (path TOP 100  5000 2000 5000 8000)
    (net D ))
# Net E 
 (wire (path TOP 100  6000 2000 6000 8000)
    (net E ))
)
