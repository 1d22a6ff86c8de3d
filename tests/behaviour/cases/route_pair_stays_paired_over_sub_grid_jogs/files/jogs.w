(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net P1 
 (wire (path TOP 80  6000 15840 6340 15840 6340 15610)
    (net P1 ))
 (wire (path BOTTOM 80  6340 15610 6340 4340)
    (net P1 ))
 (wire (path TOP 80  6340 4340 6340 4150 6000 4150
     6000 4160)
    (net P1 ))
   (via via20 6340 15610 (net P1 ))
   (via via20 6340 4340 (net P1 ))
# Net N1 
 (wire (path TOP 80  6000 16160 6640 16160 6640 15610)
    (net N1 ))
 (wire (path BOTTOM 80  6640 15610 6640 4340)
    (net N1 ))
 (wire (path TOP 80  6640 4340 6640 3840 6000 3840)
    (net N1 ))
   (via via20 6640 15610 (net N1 ))
   (via via20 6640 4340 (net N1 ))
)
