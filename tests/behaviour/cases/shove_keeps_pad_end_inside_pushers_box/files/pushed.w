(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 1)
# Net A 
 (wire (path TOP 10  600 500 800 500)
    (net A ))
# Net B 
 (wire (path TOP 10  590 515 590 518 818 518
     818 515 900 515)
    (net B ))
)
