(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net P1 
 (wire (path BOTTOM 80  11500 10160 10560 10160 10560 10170)
    (net P1 ))
 (wire (path TOP 80  10560 10170 10560 10160 10000 10160)
    (net P1 ))
   (via via40 10560 10170 (net P1 ))
# Net N1 
 (wire (path BOTTOM 80  11500 9840 10900 9840 10900 9830)
    (net N1 ))
 (wire (path TOP 80  10900 9830 10900 9840 10000 9840)
    (net N1 ))
   (via via40 10900 9830 (net N1 ))
)
