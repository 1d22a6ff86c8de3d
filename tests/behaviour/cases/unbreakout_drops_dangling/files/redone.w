(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net SIG1 
 (wire (path TOP 100  1850 5000 1850 5500)
    (net SIG1 ))
)
