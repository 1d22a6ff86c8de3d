(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  5400 5000 9600 5000)
    (net N1 ))
# Net N2 
 (wire (path TOP 100  4550 5300 4550 5450)
    (net N2 ))
)
