(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net P1 
 (wire (path TOP 80  6000 16160 5440 16160 5440 10100
     6800 10100 6800 4160 6000 4160)
    (net P1 ))
# Net N1 
 (wire (path TOP 80  6000 15840 5760 15840 5760 10420
     7120 10420 7120 3840 6000 3840)
    (net N1 ))
)
