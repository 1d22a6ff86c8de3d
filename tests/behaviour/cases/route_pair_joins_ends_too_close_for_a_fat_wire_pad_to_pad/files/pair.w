(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net P1 
 (wire (path TOP 80  10400 10250 10000 10250 10000 10150)
    (net P1 ))
# Net N1 
 (wire (path TOP 80  10400 9950 10400 9900 10000 9900
     10000 9850)
    (net N1 ))
)
