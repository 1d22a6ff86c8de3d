(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N 
 (wire (path TOP 100  -5000 4000 -2500 1500 -2500 850
     -1650 0 0 0)
    (net N ))
# Net M 
 (wire (path TOP 100  -2150 1000 -2150 3000)
    (net M )
    (type fix))
# Net P 
 (wire (path TOP 100  1500 1000 1500 6000)
    (net P ))
# Net Q 
 (wire (path TOP 100  1500 5000 1000 5000 1000 3500
     500 3500)
    (net Q )
    (type fix))
 (wire (path TOP 100  1500 5000 2000 5000 2000 3500
     2500 3500)
    (net Q )
    (type fix))
   (via via_round_30 1500 5000 (net Q )
    (type fix))
)
