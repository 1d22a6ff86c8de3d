(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  5000 5800 5000 5000 9200 5000)
    (net N1 ))
# Net N2 
 (wire (path TOP 100  9200 9000 4200 9000 4200 5000)
    (net N2 )
    (type protect))
)
