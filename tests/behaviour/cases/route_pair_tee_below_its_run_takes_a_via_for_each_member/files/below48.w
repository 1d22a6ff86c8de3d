(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net P1 
 (wire (path BOTTOM 80  15178 10200 15160 10200 15160 400)
    (net P1 ))
 (wire (path TOP 80  20000 10160 15178 10160 15178 10200)
    (net P1 ))
 (wire (path TOP 80  15178 10200 15178 10160 10000 10160)
    (net P1 ))
   (via via48 15178 10200 (net P1 ))
# Net N1 
 (wire (path BOTTOM 80  14782 9800 14840 9800 14840 400)
    (net N1 ))
 (wire (path TOP 80  20000 9840 14782 9840 14782 9800)
    (net N1 ))
 (wire (path TOP 80  14782 9800 14782 9840 10000 9840)
    (net N1 ))
   (via via48 14782 9800 (net N1 ))
)
