(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net SIG 
 (wire (path TOP 100  16000 4000 16000 4560 4000 4560
     4000 4000)
    (net SIG ))
)
