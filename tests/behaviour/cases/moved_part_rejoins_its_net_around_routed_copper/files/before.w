(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  4600 5000 4600 4000 9600 4000
     9600 5000)
    (net N1 ))
)
