(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 1000)
# Net N1 
 (wire (path M1 1000  25500 19499 59500 19499)
    (net N1 ))
# Net N2 
 (wire (path M1 1000  19499 20500 19499 59500)
    (net N2 ))
)
