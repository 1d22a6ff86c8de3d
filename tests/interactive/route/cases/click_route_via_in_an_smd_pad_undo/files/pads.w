(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net VCC 
   (via via_round_30 14500 8250 (net VCC ))
# Net SIG1 
 (wire (path TOP 100  5400 5000 6000 5000 6000 6000)
    (net SIG1 ))
 (wire (path TOP 100  11500 7750 9000 7750)
    (net SIG1 ))
)
