(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net SIG1 
 (wire (path TOP 100  11500 8250 12500 8250 12500 4000
     5400 4000 5400 5000)
    (net SIG1 ))
)
