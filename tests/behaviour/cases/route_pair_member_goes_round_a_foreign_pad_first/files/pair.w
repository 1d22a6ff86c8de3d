(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net P1 
 (wire (path TOP 80  3000 10160 3000 10150 15000 10150
     15000 10450)
    (net P1 ))
# Net N1 
 (wire (path TOP 80  3000 9840 3000 9850 14860 9850
     14860 9629 15600 9629 15600 9850)
    (net N1 ))
)
