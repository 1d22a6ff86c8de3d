(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net SIG1 
 (wire (path TOP 100  11500 7750 9750 7750 7000 5000)
    (net SIG1 ))
)
