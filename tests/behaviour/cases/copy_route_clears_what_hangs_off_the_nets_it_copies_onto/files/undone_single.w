(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  2500 3000 2500 3800)
    (net N1 ))
   (via via30 2500 3800 (net N1 )
    (attr fanout))
# Net N2 
 (wire (path TOP 100  3500 3000 3500 2200)
    (net N2 ))
   (via via30 3500 2200 (net N2 )
    (attr fanout))
# Net N4 
 (wire (path TOP 100  10000 9000 12000 11000)
    (net N4 ))
 (wire (path TOP 100  12000 11000 14000 9000)
    (net N4 ))
   (via via30 12000 11000 (net N4 ))
)
