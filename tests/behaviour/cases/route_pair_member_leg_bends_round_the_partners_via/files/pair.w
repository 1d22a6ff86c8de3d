(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net P1 
 (wire (path TOP 80  14840 3000 14840 2520 14820 2520
     14820 1840 14840 1840 14840 1780)
    (net P1 ))
 (wire (path BOTTOM 80  14840 1780 14920 1780 14920 17000
     14840 17000)
    (net P1 ))
   (via via20 14840 1780 (net P1 ))
# Net N1 
 (wire (path TOP 80  15160 3000 15160 2180)
    (net N1 ))
 (wire (path BOTTOM 80  15160 2180 15080 2180 15080 17000
     15160 17000)
    (net N1 ))
   (via via20 15160 2180 (net N1 ))
)
