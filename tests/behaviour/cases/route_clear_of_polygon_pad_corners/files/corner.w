(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net N1 
 (wire (path TOP 2000  -30000 14500 -30000 15500 30000 15500
     30000 14500)
    (net N1 ))
# Net N2 
 (wire (path TOP 2000  -30000 -32000 -30000 -31500 30000 -31500
     30000 -32000)
    (net N2 ))
)
