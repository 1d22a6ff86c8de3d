(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net P1 
 (wire (path TOP 80  27000 10160 27000 10080 3000 10080
     3000 10160)
    (net P1 ))
# Net N1 
 (wire (path TOP 80  27000 9840 27000 9920 3000 9920
     3000 9840)
    (net N1 ))
)
