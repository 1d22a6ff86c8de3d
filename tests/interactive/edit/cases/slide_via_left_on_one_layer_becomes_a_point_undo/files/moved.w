(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  3000 5000 6000 5000 6000 7000
     9000 7000 9000 5000)
    (net N1 ))
)
