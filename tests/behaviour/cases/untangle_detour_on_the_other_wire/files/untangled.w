(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 100  1000 4000 2000 4000 2000 6000
     8000 6000 8000 4180 8180 4180 8180 4000
     9000 4000)
    (net A ))
# Net B 
 (wire (path TOP 100  2000 1000 2000 3820 2180 3820
     2180 4000 8000 4000 8000 1000)
    (net B ))
# Net C 
 (wire (path TOP 100  1400 4250 1800 4250)
    (net C ))
# Net E 
 (wire (path TOP 100  6000 2000 6400 2000)
    (net E ))
)
