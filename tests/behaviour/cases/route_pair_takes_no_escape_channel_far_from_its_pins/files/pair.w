(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net P1 
 (wire (path TOP 80  14840 16600 14840 3000)
    (net P1 ))
 (wire (path BOTTOM 80  14840 17000 14840 16600)
    (net P1 ))
   (via via20 14840 16600 (net P1 ))
# Net N1 
 (wire (path TOP 80  15160 16600 15160 3000)
    (net N1 ))
 (wire (path BOTTOM 80  15160 17000 15160 16600)
    (net N1 ))
   (via via20 15160 16600 (net N1 ))
)
