(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 100  2000 2000 4000 2000 5000 3000
     5000 4000)
    (net A ))
# Net B 
 (wire (path TOP 100  2000 6000 2000 5200 7000 5200
     7000 6000)
    (net B ))
 (wire (path TOP 100  2000 6000 4000 6000 5000 7000
     5000 8000)
    (net B ))
)
