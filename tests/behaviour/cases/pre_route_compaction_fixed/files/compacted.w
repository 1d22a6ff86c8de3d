(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  4270 4800 4270 19170)
    (net N1 ))
# Net N2 
 (wire (path TOP 100  6270 2800 17150 2800)
    (net N2 ))
# Net N3 
 (wire (path TOP 100  6270 21170 10681 21170 10681 13550)
    (net N3 ))
 (wire (path BOTTOM 100  10681 13550 21140 13550)
    (net N3 ))
 (wire (path TOP 100  21140 13550 24350 13550 24350 19170)
    (net N3 ))
   (via via_round_30 10681 13550 (net N3 ))
   (via via_round_30 21140 13550 (net N3 ))
)
