(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 1)
# Net A 
 (wire (path TOP 10  200 500 1200 500)
    (net A ))
# Net B 
 (wire (path TOP 10  600 528 800 528)
    (net B ))
 (wire (path BOTTOM 10  600 300 600 528)
    (net B ))
 (wire (path BOTTOM 10  800 528 800 300)
    (net B ))
   (via via30 600 528 (net B ))
   (via via30 800 528 (net B ))
)
