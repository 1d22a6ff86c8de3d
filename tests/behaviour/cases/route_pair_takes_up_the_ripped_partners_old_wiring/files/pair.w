(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net P1 
 (wire (path TOP 80  27000 10160 26680 10160 26680 10319
     3320 10319 3320 10160 3000 10160)
    (net P1 ))
# Net N1 
 (wire (path TOP 80  27000 9840 26520 9840 26520 10159
     3480 10159 3480 9840 3000 9840)
    (net N1 ))
)
