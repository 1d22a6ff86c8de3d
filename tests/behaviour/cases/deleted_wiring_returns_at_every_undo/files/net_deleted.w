(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net VCC 
 (wire (path TOP 100  4600 5000 3000 5000 3000 7000)
    (net VCC ))
 (wire (path TOP 100  3000 7000 2000 7000)
    (net VCC ))
   (via via_round_30 3000 7000 (net VCC ))
# Net SIG2 
 (wire (path TOP 100  5000 9600 5000 8000 11500 8000
     11500 7250)
    (net SIG2 )
    (type fix))
)
