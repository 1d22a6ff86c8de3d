(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 1)
# Net G 
 (wire (path TOP 10  100 500 517 500)
    (net G ))
 (wire (path BOTTOM 10  500 50 500 500)
    (net G ))
 (wire (path BOTTOM 10  500 500 500 950)
    (net G ))
 (wire (path BOTTOM 10  500 500 517 500)
    (net G ))
   (via via30 517 500 (net G ))
)
