(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  610 2785 610 4398)
    (net N1 ))
# Net N2 
 (wire (path TOP 100  2610 785 8214 785)
    (net N2 ))
# Net N3 
 (wire (path TOP 100  2610 6398 3603 6398 3603 4540)
    (net N3 ))
 (wire (path BOTTOM 100  3603 4540 11603 4540)
    (net N3 ))
 (wire (path TOP 100  11603 4540 12497 4540 12497 5512)
    (net N3 ))
   (via via_round_30 3603 4540 (net N3 ))
   (via via_round_30 11603 4540 (net N3 ))
)
