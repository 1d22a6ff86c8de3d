(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  4000 5000 9000 5000 14000 5000)
    (net N1 )
    (type route))
# Net N2 
 (wire (path TOP 100  4000 10000 14000 10000)
    (net N2 ))
)
