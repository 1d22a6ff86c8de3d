(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net P 
 (wire (path BOTTOM 80  27000 10160 4340 10160)
    (net P ))
 (wire (path TOP 80  4340 10160 3000 10160)
    (net P ))
   (via via26 4340 10160 (net P ))
# Net N 
 (wire (path BOTTOM 80  27000 9840 4680 9840)
    (net N ))
 (wire (path TOP 80  4680 9840 3000 9840)
    (net N ))
   (via via26 4680 9840 (net N ))
)
