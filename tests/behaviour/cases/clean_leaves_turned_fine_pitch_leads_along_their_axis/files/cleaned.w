(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net N1 
 (wire (path TOP 2032  104000 70000 104000 80112 81131 80112
     81131 73080 79240 73080)
    (net N1 ))
# Net N2 
 (wire (path TOP 2032  76000 104000 74015 104000 74015 80120
     72200 80120)
    (net N2 ))
)
