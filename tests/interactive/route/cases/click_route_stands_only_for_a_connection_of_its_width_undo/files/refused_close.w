(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net SIG1 
 (wire (path TOP 100  5400 5000 8000 5000 8000 7750
     11500 7750)
    (net SIG1 )
    (type protect))
 (wire (path TOP 100  5400 5000 5400 4000 12500 4000
     12500 8250)
    (net SIG1 )
    (type protect))
)
