(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net SA 
 (wire (path TOP 100  3000 5000 3000 6400 7000 6400
     7000 5000)
    (net SA ))
# Net SB 
 (wire (path TOP 100  1000 6500 2820 6500 2820 6580
     7180 6580 7180 6500 13000 6500)
    (net SB ))
)
