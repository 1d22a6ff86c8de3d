(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path L2 100  3500 6000 6450 6000 6450 1050)
    (net N1 ))
 (wire (path L4 100  1000 1000 1000 1050 6450 1050)
    (net N1 ))
 (wire (path L4 100  6450 1050 6450 1000 11000 1000)
    (net N1 ))
   (via thru 6450 1050 (net N1 ))
# Net N2 
 (wire (path L4 100  3500 6500 4550 6500 4550 1550)
    (net N2 ))
 (wire (path L4 100  1000 1500 1000 1550 4550 1550)
    (net N2 ))
 (wire (path L4 100  11000 1500 11000 1550 4550 1550)
    (net N2 ))
# Net N3 
 (wire (path L4 100  3500 7000 5150 7000 5150 2000
     6000 2000)
    (net N3 ))
 (wire (path L1 100  6000 2000 1000 2000)
    (net N3 ))
 (wire (path L1 100  11000 2000 6000 2000)
    (net N3 ))
   (via thru 6000 2000 (net N3 ))
# Net N4 
 (wire (path L4 100  5350 7500 5350 2500 6000 2500)
    (net N4 ))
 (wire (path L3 100  3500 7500 5350 7500)
    (net N4 ))
 (wire (path L1 100  6000 2500 1000 2500)
    (net N4 ))
 (wire (path L1 100  11000 2500 6000 2500)
    (net N4 ))
   (via thru 6000 2500 (net N4 ))
   (via thru 5350 7500 (net N4 ))
# Net N5 
 (wire (path L4 100  6000 7500 6000 3000)
    (net N5 ))
 (wire (path L3 100  3500 8000 6000 8000 6000 7500)
    (net N5 ))
 (wire (path L1 100  6000 3000 1000 3000)
    (net N5 ))
 (wire (path L1 100  11000 3000 6000 3000)
    (net N5 ))
   (via thru 6000 3000 (net N5 ))
   (via thru 6000 7500 (net N5 ))
# Net N6 
 (wire (path L1 100  1000 3500 11000 3500)
    (net N6 ))
# Net N7 
 (wire (path L1 100  1000 4000 11000 4000)
    (net N7 ))
# Net N8 
 (wire (path L1 100  1000 4500 11000 4500)
    (net N8 ))
# Net N9 
 (wire (path L1 100  1000 5000 11000 5000)
    (net N9 ))
)
