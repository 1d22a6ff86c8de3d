(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net SIG1 
 (wire (path TOP 100  5400 5000 7920 5000 7920 7430
     8000 7430 8000 7750 11500 7750)
    (net SIG1 ))
# Net SIG2 
 (wire (path TOP 100  5000 9600 4000 9600 4000 4500
     8100 4500 8100 7250 11500 7250)
    (net SIG2 ))
)
