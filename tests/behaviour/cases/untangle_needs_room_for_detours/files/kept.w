(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 100  1000 4000 9000 4000)
    (net A ))
# Net B 
 (wire (path TOP 100  2000 1000 2000 6000 8000 6000
     8000 1000)
    (net B ))
# Net C 
 (wire (path TOP 100  1400 4250 1800 4250)
    (net C ))
# Net E 
 (wire (path TOP 100  2280 3400 2280 3800)
    (net E ))
)
