(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net N1 
 (wire (path TOP 2032  104000 70000 92317 70000 92317 75250
     82290 75250 74733 67693)
    (net N1 ))
# Net N2 
 (wire (path TOP 2032  76000 104000 76000 83040 67693 74733)
    (net N2 ))
)
