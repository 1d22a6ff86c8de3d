(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net P1 
 (wire (path TOP 80  27000 10160 15520 10160 15520 10200)
    (net P1 ))
 (wire (path TOP 80  14840 19600 14840 10200 14800 10200)
    (net P1 ))
 (wire (path TOP 80  14800 10200 14800 10160 3000 10160)
    (net P1 ))
 (wire (path BOTTOM 80  15520 10200 14800 10200)
    (net P1 ))
   (via via48 14800 10200 (net P1 ))
   (via via48 15520 10200 (net P1 ))
# Net N1 
 (wire (path TOP 80  27000 9840 15160 9840)
    (net N1 ))
 (wire (path TOP 80  15160 19600 15160 9840)
    (net N1 ))
 (wire (path TOP 80  15160 9840 3000 9840)
    (net N1 ))
)
