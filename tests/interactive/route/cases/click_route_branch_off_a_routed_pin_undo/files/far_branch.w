(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net SIG1 
 (wire (path TOP 100  11500 7750 8000 7750 8000 5000
     5400 5000)
    (net SIG1 ))
 (wire (path TOP 100  11500 7750 11500 8000 12030 8000
     12030 8500 11500 8500 11500 9500)
    (net SIG1 ))
)
