(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net SIG1 
 (wire (path TOP 100  5400 5000 7820 5000)
    (net SIG1 ))
 (wire (path TOP 100  7820 5000 7820 7750 11500 7750)
    (net SIG1 ))
 (wire (path TOP 100  7820 5000 8000 5000 8500 4500)
    (net SIG1 ))
 (wire (path TOP 100  8500 4500 9000 4000)
    (net SIG1 ))
 (wire (path TOP 100  8500 4500 8500 3000)
    (net SIG1 ))
)
