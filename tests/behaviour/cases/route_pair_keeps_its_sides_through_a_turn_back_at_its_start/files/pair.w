(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net P1 
 (wire (path TOP 80  6000 4160 6000 4150 6400 4150)
    (net P1 ))
 (wire (path BOTTOM 80  6400 4150 12000 4150 12000 4160)
    (net P1 ))
   (via via20 6400 4150 (net P1 ))
# Net N1 
 (wire (path TOP 80  6000 3840 6000 3850 6400 3850)
    (net N1 ))
 (wire (path BOTTOM 80  6400 3850 12000 3850 12000 3840)
    (net N1 ))
   (via via20 6400 3850 (net N1 ))
)
