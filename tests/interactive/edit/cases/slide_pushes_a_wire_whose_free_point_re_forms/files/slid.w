(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  6000 4400 6000 4900 9000 4900
     9000 4400)
    (net N1 ))
# Net N2 
 (wire (path TOP 100  5000 6000 5000 7000 8000 7000)
    (net N2 ))
 (wire (path TOP 100  5000 6000 3000 6000)
    (net N2 ))
 (wire (path TOP 100  5000 6000 5000 5000 5820 5000
     5820 5080 9180 5080 9180 5000 10000 5000)
    (net N2 ))
)
