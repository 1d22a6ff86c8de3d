(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 1)
# Net N1 
 (wire (path TOP 10  200 500 1200 500)
    (net N1 ))
# Net N2 
 (wire (path BOTTOM 10  700 528 700 520 1000 520)
    (net N2 ))
   (via via30 700 528 (net N2 ))
# Net N3 
 (wire (path TOP 10  700 300 700 494)
    (net N3 ))
)
