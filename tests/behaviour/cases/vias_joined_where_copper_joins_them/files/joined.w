(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 60  10000 5000 10000 8000)
    (net N1 ))
 (wire (path TOP 60  10000 5000 5000 5000)
    (net N1 ))
 (wire (path TOP 60  15000 5000 10000 5000)
    (net N1 ))
# Net N2 
 (wire (path TOP 60  25000 12000 20000 12000)
    (net N2 ))
)
