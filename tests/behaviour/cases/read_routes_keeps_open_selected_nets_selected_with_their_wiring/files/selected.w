(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net VCC 
# Net SIG1 
 (wire (path TOP 100  5400 5000 5400 7750 11500 7750)
    (net SIG1 ))
# Net SIG2 
)
