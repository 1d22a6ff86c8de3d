(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net VCC 
 (wire (path TOP 100  2000 7000 2500 7000 2500 5000
     4600 5000)
    (net VCC ))
# Net SIG1 
 (wire (path TOP 100  7500 7350 7500 7450)
    (net SIG1 ))
# Net SIG2 
 (wire (path TOP 100  11500 7250 8000 7250 8000 8500
     5000 8500 5000 9600)
    (net SIG2 ))
)
