(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net P1 
 (wire (path TOP 80  6000 4160 6320 4160 6320 8630)
    (net P1 ))
 (wire (path BOTTOM 80  6320 8630 6320 15500)
    (net P1 ))
 (wire (path TOP 80  6320 15500 6320 15840 6000 15840)
    (net P1 ))
   (via via20 6320 8630 (net P1 ))
   (via via20 6320 15500 (net P1 ))
# Net N1 
 (wire (path TOP 80  6000 3840 6620 3840 6620 8630)
    (net N1 ))
 (wire (path BOTTOM 80  6620 8630 6620 15500)
    (net N1 ))
 (wire (path TOP 80  6620 15500 6620 16160 6000 16160)
    (net N1 ))
   (via via20 6620 8630 (net N1 ))
   (via via20 6620 15500 (net N1 ))
)
