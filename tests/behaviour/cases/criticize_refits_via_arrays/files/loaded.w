(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net NARROW 
 (wire (path M1 300  2000 3000 5000 3000)
    (net NARROW ))
 (wire (path M2 140  5000 3000 5000 1000)
    (net NARROW ))
   (via VA (va_config 1 1) 5000 3000 (net NARROW ))
# Net SET 
 (wire (path M1 220  2000 7000 5000 7000)
    (net SET ))
 (wire (path M2 220  5000 7000 5000 9000)
    (net SET ))
   (via VA (va_config 3 2) 5000 7000 (net SET ))
)
