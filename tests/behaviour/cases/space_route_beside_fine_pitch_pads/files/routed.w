(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net N1 
 (wire (path TOP 2500  35000 17250 35000 27000 25000 27000
     25000 15000)
    (net N1 ))
# Net N3 
 (wire (path TOP 2500  35000 77250 35000 81750 25000 81750
     25000 75000)
    (net N3 ))
)
