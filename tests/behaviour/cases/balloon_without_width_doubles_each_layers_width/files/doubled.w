(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 100  1000 5000 5000 5000)
    (net A ))
 (wire (path TOP 200  5000 5000 5000 9000)
    (net A ))
# Net B 
 (wire (path TOP 200  1000 3000 8000 3000)
    (net B ))
# Net C 
 (wire (path TOP 100  1500 5220 3000 5220)
    (net C ))
)
