(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path BOTTOM 100  15800 3200 15800 5820)
    (net N1 ))
 (wire (path TOP 100  15800 5820 4000 5820 4000 7000)
    (net N1 ))
   (via via30 15800 5820 (net N1 ))
# Net M 
 (wire (path TOP 100  4200 12000 16000 12000)
    (net M ))
)
