(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net P1 
 (wire (path BOTTOM 80  12000 16160 11600 16160 11600 16150
     10900 16150)
    (net P1 ))
 (wire (path TOP 80  10900 16150 10900 4150 6400 4150
     6400 4160 6000 4160)
    (net P1 ))
   (via via20 10900 16150 (net P1 ))
# Net N1 
 (wire (path BOTTOM 80  12000 15840 11600 15840 11600 15850
     11200 15850)
    (net N1 ))
 (wire (path TOP 80  11200 15850 11200 3850 6400 3850
     6400 3840 6000 3840)
    (net N1 ))
   (via via20 11200 15850 (net N1 ))
)
