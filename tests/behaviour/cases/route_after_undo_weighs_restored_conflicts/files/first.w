(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  16000 7000 16000 7560 4000 7560
     4000 7000)
    (net N1 ))
# Net N2 
 (wire (path TOP 100  10000 6900 10000 12000)
    (net N2 ))
)
