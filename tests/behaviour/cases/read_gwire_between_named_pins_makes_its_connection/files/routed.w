(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  1500 4000 4000 4000)
    (net N1 ))
 (wire (path TOP 100  8500 4000 8500 7650 1500 7650
     1500 4000)
    (net N1 ))
# Net N2 
 (wire (path TOP 100  4000 1500 1500 1500)
    (net N2 ))
 (wire (path TOP 100  8500 1500 4000 1500)
    (net N2 ))
)
