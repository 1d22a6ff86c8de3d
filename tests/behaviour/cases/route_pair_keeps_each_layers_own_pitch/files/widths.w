(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net P1 
 (wire (path BOTTOM 100  12000 16160 11350 16160 11350 15630)
    (net P1 ))
 (wire (path TOP 80  11350 15630 8900 15630 8900 4150
     6400 4150 6400 4160 6000 4160)
    (net P1 ))
   (via via20 11350 15630 (net P1 ))
# Net N1 
 (wire (path BOTTOM 100  12000 15840 11670 15840 11670 15330)
    (net N1 ))
 (wire (path TOP 80  11670 15330 9200 15330 9200 3850
     6400 3850 6400 3840 6000 3840)
    (net N1 ))
   (via via20 11670 15330 (net N1 ))
)
