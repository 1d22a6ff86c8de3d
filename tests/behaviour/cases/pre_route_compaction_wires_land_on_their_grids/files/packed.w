(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  4000 5220 4000 18630)
    (net N1 ))
# Net N2 
 (wire (path TOP 100  6000 3250 23000 3250)
    (net N2 ))
# Net N3 
 (wire (path TOP 100  6000 20750 12000 20750 12000 12250)
    (net N3 ))
 (wire (path BOTTOM 100  12000 12250 20000 12250)
    (net N3 ))
 (wire (path TOP 100  20000 12250 23000 12250 23000 18270)
    (net N3 ))
   (via via_round_30 12000 12250 (net N3 ))
   (via via_round_30 20000 12250 (net N3 ))
)
