(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 100  9750 7000 17000 7000)
    (net A ))
 (wire (path TOP 100  3000 7000 9750 7000)
    (net A ))
 (wire (path TOP 100  9750 7000 9750 7250)
    (net A ))
# Net B 
 (wire (path TOP 100  10250 7750 10250 8000)
    (net B ))
 (wire (path TOP 100  3000 8000 10250 8000)
    (net B ))
 (wire (path TOP 100  10250 8000 17000 8000)
    (net B ))
)
