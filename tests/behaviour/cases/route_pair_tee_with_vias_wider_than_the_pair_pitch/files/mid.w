(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net P1 
 (wire (path TOP 80  14840 10160 14840 19600)
    (net P1 ))
 (wire (path TOP 80  20000 10160 14840 10160)
    (net P1 ))
 (wire (path TOP 80  14840 10160 10000 10160)
    (net P1 ))
# Net N1 
 (wire (path BOTTOM 80  15200 9800 15200 10520)
    (net N1 ))
 (wire (path TOP 80  20000 9840 15200 9840 15200 9800)
    (net N1 ))
 (wire (path TOP 80  15200 9800 15200 9840 10000 9840)
    (net N1 ))
 (wire (path TOP 80  15200 10520 15160 10520 15160 19600)
    (net N1 ))
   (via via48 15200 9800 (net N1 ))
   (via via48 15200 10520 (net N1 ))
)
