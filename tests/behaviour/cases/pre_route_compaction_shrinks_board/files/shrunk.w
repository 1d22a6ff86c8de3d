(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  610 2610 610 3470)
    (net N1 ))
# Net N2 
 (wire (path TOP 100  2610 610 6990 610)
    (net N2 ))
# Net N3 
 (wire (path TOP 100  2610 5470 3370 5470 3370 3930)
    (net N3 ))
 (wire (path BOTTOM 100  3370 3930 6890 3930)
    (net N3 ))
 (wire (path TOP 100  6890 3930 7650 3930 7650 4590)
    (net N3 ))
   (via via_round_30 3370 3930 (net N3 ))
   (via via_round_30 6890 3930 (net N3 ))
)
