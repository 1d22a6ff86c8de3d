(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net P1 
 (wire (path BOTTOM 80  12000 10160 11060 10160 11060 10170)
    (net P1 ))
 (wire (path TOP 80  11060 10170 11060 10160 10000 10160)
    (net P1 ))
   (via via40 11060 10170 (net P1 ))
# Net N1 
 (wire (path BOTTOM 80  12000 9840 11400 9840 11400 9830)
    (net N1 ))
 (wire (path TOP 80  11400 9830 11400 9840 10000 9840)
    (net N1 ))
   (via via40 11400 9830 (net N1 ))
)
