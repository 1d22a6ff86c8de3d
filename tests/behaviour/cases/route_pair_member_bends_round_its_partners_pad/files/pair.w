(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net P1 
 (wire (path TOP 80  15000 10000 15000 10150 3000 10150
     3000 10160)
    (net P1 ))
# Net N1 
 (wire (path TOP 80  15600 10000 15600 9679 14819 9679
     14819 9850 3000 9850 3000 9840)
    (net N1 ))
)
