(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  3000 3000 5000 3000 5000 5000
     7000 5000 7000 3000 9000 3000)
    (net N1 ))
# Net N2 
 (wire (path TOP 100  11000 3000 13000 3000 13000 5000
     15000 5000 15000 3000 17000 3000)
    (net N2 ))
# Net N3 
 (wire (path TOP 100  3000 7000 5000 7000 5000 9000
     7000 9000 7000 7000 9000 7000)
    (net N3 )
    (type protect))
)
