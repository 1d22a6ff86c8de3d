(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net VCC 
 (wire (path TOP 100  2000 7000 4600 7000 4600 5000)
    (net VCC )
    (type protect))
# Net SIG1 
 (wire (path TOP 100  5400 5000 8000 5000 8000 7750
     11500 7750)
    (net SIG1 ))
)
