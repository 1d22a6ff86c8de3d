(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net SIG1 
 (wire (path TOP 100  11500 7750 5400 7750 5400 5000)
    (net SIG1 ))
)
