(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  6000 2000 6000 3500 5500 3500
     5500 6000 6000 6000)
    (net N1 ))
 (wire (path TOP 100  2000 2000 6000 2000)
    (net N1 ))
# Net N2 
 (wire (path TOP 100  6000 8000 8000 8000 8000 8500
     7500 8500 7500 7500 10000 7500 10000 8000)
    (net N2 ))
)
