(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path BOTTOM 100  15800 3200 15800 6690 15200 6690)
    (net N1 ))
 (wire (path TOP 100  15200 6690 4000 6690 4000 7000)
    (net N1 ))
   (via via30 15200 6690 (net N1 ))
)
