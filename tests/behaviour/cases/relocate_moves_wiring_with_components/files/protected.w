(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  5400 5500 5400 5000 11100 5000)
    (net N1 ))
# Net N2 
 (wire (path TOP 100  4600 10000 4600 6000)
    (net N2 )
    (type protect))
# Net N3 
 (wire (path TOP 100  5400 10000 11100 10000)
    (net N3 ))
# Net N4 
 (wire (path TOP 100  11900 5000 12500 5000 12500 10000
     11900 10000)
    (net N4 ))
)
