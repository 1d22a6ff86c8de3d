(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net P1 
 (wire (path TOP 80  3000 10160 14440 10160 14440 10200
     14800 10200)
    (net P1 ))
 (wire (path BOTTOM 80  14800 10200 15520 10200)
    (net P1 ))
 (wire (path TOP 80  14800 10200 14800 10560 14840 10560
     14840 19600)
    (net P1 ))
 (wire (path TOP 80  15520 10200 15880 10200 15880 10160
     27000 10160)
    (net P1 ))
   (via via48 14800 10200 (net P1 ))
   (via via48 15520 10200 (net P1 ))
# Net N1 
 (wire (path TOP 80  3000 9840 15160 9840)
    (net N1 ))
 (wire (path TOP 80  15160 9840 15160 19600)
    (net N1 ))
 (wire (path TOP 80  15160 9840 27000 9840)
    (net N1 ))
)
