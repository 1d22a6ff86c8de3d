(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net ALONG 
 (wire (path M1 300  5000 1000 5000 4000 (trail_ext 50))
    (net ALONG ))
 (wire (path M2 140  5000 4000 5000 6000 (lead_ext 50))
    (net ALONG ))
   (via VA (va_config 7 1) 5000 4000 (net ALONG ))
# Net FREE 
 (wire (path M1 300  2000 7000 5000 7000 (trail_ext 50))
    (net FREE ))
 (wire (path M2 140  5000 7000 8000 7000 (lead_ext 50))
    (net FREE ))
   (via VA (va_config 1 39) 5000 7000 (net FREE ))
)
