(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net P1 
 (wire (path TOP 80  15000 10450 15000 10150 3000 10150
     3000 10160)
    (net P1 ))
# Net N1 
 (wire (path TOP 80  15600 9850 15600 9629 14860 9629
     14860 9850 3000 9850 3000 9840)
    (net N1 ))
)
