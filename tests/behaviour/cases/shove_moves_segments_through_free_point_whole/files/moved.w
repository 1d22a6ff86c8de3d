(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 1)
# Net A 
 (wire (path TOP 10  640 500 760 500)
    (net A ))
# Net B 
 (wire (path TOP 10  600 518 700 518)
    (net B ))
 (wire (path TOP 10  700 518 800 518)
    (net B ))
 (wire (path TOP 10  700 518 700 785)
    (net B ))
 (wire (path TOP 10  600 518 600 515 450 515
     450 800)
    (net B ))
 (wire (path TOP 10  600 518 600 800)
    (net B ))
 (wire (path TOP 10  800 518 800 800)
    (net B ))
 (wire (path TOP 10  800 518 800 515 950 515
     950 800)
    (net B ))
)
