(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net SIG2 
 (wire (path TOP 100  5000 9600 11000 9600 11000 8500
     10970 8500 10970 7500 11000 7500 11000 7250
     11500 7250)
    (net SIG2 ))
)
