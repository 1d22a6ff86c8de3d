(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net P1 
 (wire (path TOP 80  6000 16160 5400 16160 5400 9900
     6900 9900 6900 4150 6000 4150 6000 4160)
    (net P1 ))
# Net N1 
 (wire (path TOP 80  6000 15840 5700 15840 5700 10200
     7200 10200 7200 3850 6000 3850 6000 3840)
    (net N1 ))
)
