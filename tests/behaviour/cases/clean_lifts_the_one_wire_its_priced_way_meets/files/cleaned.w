(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net V 
 (wire (path TOP 2032  90000 50000 90000 60000 30000 60000
     30000 50000)
    (net V ))
# Net W1 
 (wire (path TOP 2032  75000 70000 96048 70000 96048 30000
     75000 30000)
    (net W1 ))
# Net W2 
 (wire (path TOP 2032  35000 18000 35000 44000 38000 47000)
    (net W2 ))
# Net X 
 (wire (path TOP 2032  24600 33000 42000 33000 42000 30000)
    (net X )
    (type fix))
)
