(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net SIG 
 (wire (path M2 300  7000 2000 7000 5950 (lead_ext 130))
    (net SIG ))
 (wire (path M1 300  2050 2000 7000 2000 (trail_ext 130))
    (net SIG ))
   (via VA (va_config 3 3) 7000 2000 (net SIG ))
)
