(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 1)
# Net G 
 (wire (path BOTTOM 10  500 50 500 500)
    (net G )
    (type protect))
 (wire (path BOTTOM 10  521 500 500 500)
    (net G ))
 (wire (path BOTTOM 10  521 500 600 500)
    (net G ))
 (wire (path TOP 10  100 500 521 500)
    (net G ))
 (wire (path BOTTOM 10  500 500 500 950)
    (net G )
    (type protect))
   (via via30 521 500 (net G ))
)
