(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net SIG2 
 (wire (path TOP 100  5000 9600 11000 9600)
    (net SIG2 ))
)
