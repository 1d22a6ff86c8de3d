(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net SIG1 
 (wire (path TOP 100  3000 4000 7000 4000)
    (net SIG1 ))
 (wire (path TOP 100  3000 4150 7000 4150)
    (net SIG1 ))
 (wire (path TOP 100  7160 3800 7160 4350)
    (net SIG1 ))
# Net SIG2 
 (wire (path TOP 100  3000 12000 5000 12000)
    (net SIG2 ))
 (wire (path TOP 100  3000 12150 5000 12150)
    (net SIG2 ))
 (wire (path TOP 100  5000 12000 5000 12150)
    (net SIG2 ))
 (wire (path TOP 100  5000 12000 7000 12000)
    (net SIG2 ))
 (wire (path TOP 100  5000 12150 7000 12150)
    (net SIG2 ))
)
