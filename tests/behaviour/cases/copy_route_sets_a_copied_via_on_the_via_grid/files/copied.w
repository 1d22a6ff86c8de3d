(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net E 
 (wire (path TOP 100  3000 2000 3000 3050)
    (net E ))
 (wire (path BOTTOM 100  3000 3050 5000 3050 5000 5000)
    (net E ))
   (via via30 3000 3050 (net E ))
# Net F 
 (wire (path TOP 100  3000 7000 3000 8500)
    (net F ))
 (wire (path BOTTOM 100  3000 8500 5000 8500 5000 10000)
    (net F ))
   (via via30 3000 8500 (net F ))
# Net G 
 (wire (path TOP 100  10000 7000 10000 9000)
    (net G ))
 (wire (path BOTTOM 100  10000 9000 12000 9000 12000 10000)
    (net G ))
   (via via30 10000 9000 (net G ))
)
