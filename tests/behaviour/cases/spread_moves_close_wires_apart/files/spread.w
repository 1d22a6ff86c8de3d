(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net M 
 (wire (path TOP 100  4000 6000 16000 6000)
    (net M ))
# Net N 
 (wire (path TOP 100  4000 8000 16000 8000)
    (net N ))
)
