(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net NARROWED 
 (wire (path TOP 5000  30000 23500 60000 23500 60000 15000)
    (net NARROWED ))
 (wire (path TOP 2500  30000 15000 30000 23500)
    (net NARROWED ))
# Net N1 
 (wire (path TOP 2500  25000 15000 25000 8250 35000 8250
     35000 15000)
    (net N1 ))
# Net N2 
 (wire (path TOP 2500  25000 45000 25000 56250 35000 56250
     35000 45000)
    (net N2 ))
# Net N3 
 (wire (path TOP 2500  25000 75000 25000 81750 35000 81750
     35000 75000)
    (net N3 ))
)
