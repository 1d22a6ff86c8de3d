(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  5400 5000 9600 5000)
    (net N1 ))
# Net N2 
 (wire (path TOP 100  4600 5000 4600 10000)
    (net N2 ))
# Net N3 
 (wire (path TOP 100  5400 10000 9600 10000)
    (net N3 ))
# Net N4 
 (wire (path TOP 100  10400 5000 11000 5000 11000 10000
     10400 10000)
    (net N4 ))
)
