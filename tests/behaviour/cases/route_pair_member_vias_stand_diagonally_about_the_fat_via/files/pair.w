(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net P1 
 (wire (path BOTTOM 80  27000 18160 4180 18160)
    (net P1 ))
 (wire (path TOP 80  4180 18160 3000 18160)
    (net P1 ))
   (via via26 4180 18160 (net P1 ))
# Net N1 
 (wire (path BOTTOM 80  27000 17840 4500 17840)
    (net N1 ))
 (wire (path TOP 80  4500 17840 3000 17840)
    (net N1 ))
   (via via26 4500 17840 (net N1 ))
# Net P2 
 (wire (path BOTTOM 80  20160 3000 20160 10160)
    (net P2 ))
 (wire (path TOP 80  20160 10160 3000 10160)
    (net P2 ))
   (via via26 20160 10160 (net P2 ))
# Net N2 
 (wire (path BOTTOM 80  19840 3000 19840 9840)
    (net N2 ))
 (wire (path TOP 80  19840 9840 3000 9840)
    (net N2 ))
   (via via26 19840 9840 (net N2 ))
)
