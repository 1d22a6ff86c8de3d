(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net SA 
 (wire (path TOP 200  5000 5000 7000 7000)
    (net SA ))
# Net SB 
 (wire (path TOP 100  3000 7200 6874 7200 6904 7230
     7230 7230 7230 7200 11000 7200)
    (net SB ))
)
