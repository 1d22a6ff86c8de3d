(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net P1 
 (wire (path TOP 80  3000 10160 14840 10160)
    (net P1 ))
 (wire (path BOTTOM 80  14840 10160 15380 10160)
    (net P1 ))
 (wire (path TOP 80  14840 10160 14840 19600)
    (net P1 ))
 (wire (path TOP 80  15380 10160 27000 10160)
    (net P1 ))
   (via via20 14840 10160 (net P1 ))
   (via via20 15380 10160 (net P1 ))
# Net N1 
 (wire (path TOP 80  3000 9840 15160 9840)
    (net N1 ))
 (wire (path TOP 80  15160 9840 15160 19600)
    (net N1 ))
 (wire (path TOP 80  15160 9840 27000 9840)
    (net N1 ))
)
