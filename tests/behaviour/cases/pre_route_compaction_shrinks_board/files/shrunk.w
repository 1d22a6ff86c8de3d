(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  610 2785 610 14785)
    (net N1 ))
# Net N2 
 (wire (path TOP 100  2610 785 8442 785)
    (net N2 ))
# Net N3 
 (wire (path TOP 100  2610 16785 3270 16785 3270 5395)
    (net N3 ))
 (wire (path BOTTOM 100  3270 5395 11468 5395)
    (net N3 ))
 (wire (path TOP 100  11468 5395 12164 5395 12164 13724)
    (net N3 ))
   (via via_round_30 3270 5395 (net N3 ))
   (via via_round_30 11468 5395 (net N3 ))
)
