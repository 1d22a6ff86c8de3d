(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  6000 2000 6000 5000)
    (net N1 ))
 (wire (path TOP 100  6000 5000 8000 6000 10000 5000)
    (net N1 ))
 (wire (path TOP 100  2000 2000 6000 2000)
    (net N1 ))
# Net N2 
 (wire (path TOP 100  6000 8000 6000 11000)
    (net N2 ))
 (wire (path TOP 100  6000 11000 8000 12000)
    (net N2 ))
 (wire (path TOP 100  8000 12000 10000 11000)
    (net N2 ))
   (via via30 8000 12000 (net N2 ))
)
