(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net P 
 (wire (path TOP 80  5000 10000 25000 10000)
    (net P ))
# Net N 
 (wire (path TOP 80  5000 11000 25000 11000)
    (net N ))
# Net A 
 (wire (path BOTTOM 80  5000 12000 25000 12000)
    (net A ))
# Net LONE 
 (wire (path TOP 80  5000 14000 15000 14000 15000 18000)
    (net LONE ))
 (wire (path TOP 80  15000 18000 25000 18000 25000 14000)
    (net LONE ))
)
