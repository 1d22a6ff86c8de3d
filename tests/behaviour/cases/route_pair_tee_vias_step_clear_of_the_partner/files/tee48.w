(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net P1 
 (wire (path BOTTOM 80  14782 10200 14840 10200 14840 19600)
    (net P1 ))
 (wire (path TOP 80  20000 10160 14782 10160 14782 10200)
    (net P1 ))
 (wire (path TOP 80  14782 10200 14782 10160 10000 10160)
    (net P1 ))
   (via via48 14782 10200 (net P1 ))
# Net N1 
 (wire (path BOTTOM 80  15178 9800 15160 9800 15160 19600)
    (net N1 ))
 (wire (path TOP 80  20000 9840 15178 9840 15178 9800)
    (net N1 ))
 (wire (path TOP 80  15178 9800 15178 9840 10000 9840)
    (net N1 ))
   (via via48 15178 9800 (net N1 ))
)
