(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net SIG2 
 (wire (path TOP 100  5000 9600 5000 8000 11500 8000
     11500 7250)
    (net SIG2 )
    (type fix))
)
