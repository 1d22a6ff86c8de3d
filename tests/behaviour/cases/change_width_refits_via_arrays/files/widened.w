(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net WIDE 
 (wire (path M1 300  2000 3000 5000 3000 (trail_ext 130))
    (net WIDE ))
 (wire (path M2 300  5000 3000 5000 1000 (lead_ext 130))
    (net WIDE ))
   (via VA (va_config 3 3) 5000 3000 (net WIDE ))
)
