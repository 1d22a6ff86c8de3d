(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net P1 
 (wire (path BOTTOM 80  15170 10170 15160 10170 15160 400)
    (net P1 ))
 (wire (path TOP 80  20000 10160 15170 10160 15170 10170)
    (net P1 ))
 (wire (path TOP 80  15170 10170 15170 10160 10000 10160)
    (net P1 ))
   (via via40 15170 10170 (net P1 ))
# Net N1 
 (wire (path BOTTOM 80  14830 9830 14840 9830 14840 400)
    (net N1 ))
 (wire (path TOP 80  20000 9840 14830 9840 14830 9830)
    (net N1 ))
 (wire (path TOP 80  14830 9830 14830 9840 10000 9840)
    (net N1 ))
   (via via40 14830 9830 (net N1 ))
)
