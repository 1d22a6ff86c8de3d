(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  10480 11010 10480 12430)
    (net N1 ))
# Net N2 
 (wire (path TOP 100  12480 9010 17190 9010)
    (net N2 ))
# Net N3 
 (wire (path TOP 100  12480 14430 13240 14430 13240 12330)
    (net N3 ))
 (wire (path BOTTOM 100  13240 12330 16760 12330)
    (net N3 ))
 (wire (path TOP 100  16760 12330 17520 12330 17520 12990)
    (net N3 ))
   (via via_round_30 13240 12330 (net N3 ))
   (via via_round_30 16760 12330 (net N3 ))
)
