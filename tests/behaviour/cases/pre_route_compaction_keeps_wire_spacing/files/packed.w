(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  4000 4800 4000 19170)
    (net N1 ))
# Net N2 
 (wire (path TOP 100  6000 2800 23000 2800)
    (net N2 ))
# Net N3 
 (wire (path TOP 100  6000 21170 12000 21170 12000 13550)
    (net N3 ))
 (wire (path BOTTOM 100  12000 13550 20000 13550)
    (net N3 ))
 (wire (path TOP 100  20000 13550 23000 13550 23000 19170)
    (net N3 ))
   (via via_round_30 12000 13550 (net N3 ))
   (via via_round_30 20000 13550 (net N3 ))
)
