(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net V 
 (wire (path TOP 2032  90000 50000 30000 50000)
    (net V ))
# Net W1 
 (wire (path TOP 2032  45000 70000 23952 70000 23952 30000
     45000 30000)
    (net W1 ))
# Net W2 
 (wire (path TOP 2032  75000 70000 96048 70000 96048 30000
     75000 30000)
    (net W2 ))
)
