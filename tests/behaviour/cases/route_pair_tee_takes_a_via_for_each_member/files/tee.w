(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net P1 
 (wire (path BOTTOM 80  14670 10160 14840 10160 14840 19600)
    (net P1 ))
 (wire (path TOP 80  20000 10160 14670 10160)
    (net P1 ))
 (wire (path TOP 80  14670 10160 10000 10160)
    (net P1 ))
   (via via40 14670 10160 (net P1 ))
# Net N1 
 (wire (path BOTTOM 80  15160 9670 15160 19600)
    (net N1 ))
 (wire (path TOP 80  20000 9840 15160 9840 15160 9670)
    (net N1 ))
 (wire (path TOP 80  15160 9670 15160 9840 10000 9840)
    (net N1 ))
   (via via40 15160 9670 (net N1 ))
)
