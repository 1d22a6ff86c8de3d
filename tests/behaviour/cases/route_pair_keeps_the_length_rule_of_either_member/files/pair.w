(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net P1 
 (wire (path TOP 80  27000 10160 27000 10080 28190 10080
     28190 9180 2520 9180 2520 10080 3000 10080
     3000 10160)
    (net P1 ))
# Net N1 
 (wire (path TOP 80  27000 9840 27000 9920 28030 9920
     28030 9340 2680 9340 2680 9920 3000 9920
     3000 9840)
    (net N1 ))
)
