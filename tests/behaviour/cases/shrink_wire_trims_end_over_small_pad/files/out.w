(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net WIDE 
 (wire (path TOP 5000  -30000 0 0 0 (lead_ext 1500) (trail_ext 1500))
    (net WIDE ))
)
