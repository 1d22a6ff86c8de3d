(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net P1 
 (wire (path BOTTOM 80  14816 10184 14840 10184 14840 19600)
    (net P1 ))
 (wire (path TOP 80  20000 10160 14816 10160 14816 10184)
    (net P1 ))
 (wire (path TOP 80  14816 10184 14816 10160 10000 10160)
    (net P1 ))
   (via via44 14816 10184 (net P1 ))
# Net N1 
 (wire (path BOTTOM 80  15184 9816 15160 9816 15160 19600)
    (net N1 ))
 (wire (path TOP 80  20000 9840 15184 9840 15184 9816)
    (net N1 ))
 (wire (path TOP 80  15184 9816 15184 9840 10000 9840)
    (net N1 ))
   (via via44 15184 9816 (net N1 ))
)
