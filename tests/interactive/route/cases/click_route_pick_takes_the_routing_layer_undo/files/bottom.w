(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net SIG1 
 (wire (path TOP 100  5400 5000 8000 5000)
    (net SIG1 ))
# Net SIG2 
 (wire (path BOTTOM 100  7000 3000 7000 4000)
    (net SIG2 ))
 (wire (path BOTTOM 100  7000 5000 7000 7000)
    (net SIG2 ))
 (wire (path BOTTOM 100  7000 5000 7000 4000)
    (net SIG2 ))
)
