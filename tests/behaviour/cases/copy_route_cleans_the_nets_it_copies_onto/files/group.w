(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net M1 
 (wire (path TOP 100  2000 2000 3000 2000 3500 1500
     5000 1500 5000 2000)
    (net M1 ))
# Net M2 
 (wire (path TOP 100  2000 3000 3000 3000 3500 3500
     5000 3500 5000 3000)
    (net M2 ))
# Net M3 
 (wire (path TOP 100  5000 7000 6500 7000 6500 6500
     8000 6500 8000 7000)
    (net M3 ))
 (wire (path TOP 100  2000 7000 3000 7000 3500 6500
     5000 6500 5000 7000)
    (net M3 ))
# Net M4 
 (wire (path TOP 100  5000 8000 6500 8000 6500 7500
     8000 7500 8000 8000)
    (net M4 ))
 (wire (path TOP 100  2000 8000 3000 8000 3500 8500
     5000 8500 5000 8000)
    (net M4 ))
# Net M5 
 (wire (path TOP 100  8000 2000 8000 3000 8500 3000
     8500 2500 7500 2500 7500 4000 8000 4000)
    (net M5 ))
)
