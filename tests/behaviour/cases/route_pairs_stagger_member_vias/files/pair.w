(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net P 
 (wire (path BOTTOM 80  27000 10160 4180 10160)
    (net P ))
 (wire (path TOP 80  4180 10160 3000 10160)
    (net P ))
   (via via26 4180 10160 (net P ))
# Net N 
 (wire (path BOTTOM 80  27000 9840 4500 9840)
    (net N ))
 (wire (path TOP 80  4500 9840 3000 9840)
    (net N ))
   (via via26 4500 9840 (net N ))
)
