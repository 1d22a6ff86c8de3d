(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net SIG 
 (wire (path M2 300  6800 2000 6950 2000 6950 5950 (lead_ext 130))
    (net SIG ))
 (wire (path M1 300  2050 2000 6800 2000 (trail_ext 130))
    (net SIG ))
   (via VA (va_config 3 3) 6800 2000 (net SIG ))
)
