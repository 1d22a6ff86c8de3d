(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net P1 
 (wire (path TOP 80  27000 10160 26680 10160 26680 15882
     2200 15882 2200 9180 3480 9180 3480 10160
     3000 10160)
    (net P1 ))
# Net N1 
 (wire (path TOP 80  27000 9840 26520 9840 26520 15722
     2360 15722 2360 9340 3320 9340 3320 9840
     3000 9840)
    (net N1 ))
)
