(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net M 
 (wire (path TOP 100  4000 12000 4350 12000 4350 6000
     7000 6000 7000 12000 16000 12000)
    (net M ))
)
