(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  5000 5000 10000 10000)
    (net N1 )
    (type fix))
 (wire (path TOP 100  13000 7000 10001 9999)
    (net N1 ))
 (wire (path TOP 100  10000 10000 15000 15000)
    (net N1 )
    (type fix))
)
