(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net NARROW 
 (wire (path M1 300  2000 3000 5000 3000 (trail_ext 50))
    (net NARROW ))
 (wire (path M2 140  5000 3000 5000 1000 (lead_ext 50))
    (net NARROW ))
   (via VA (va_config 3 1) 5000 3000 (net NARROW ))
# Net SET 
 (wire (path M1 220  2000 7000 5000 7000 5000 7020 (trail_ext 130))
    (net SET ))
 (wire (path M2 220  5000 7020 5000 9000 (lead_ext 130))
    (net SET ))
   (via VA (va_config 3 2) 5000 7020 (net SET ))
)
