(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net P1 
 (wire (path BOTTOM 80  7000 16160 6395 16160 6395 15600)
    (net P1 ))
 (wire (path TOP 80  6395 15600 6395 4150 6000 4150
     6000 4160)
    (net P1 ))
   (via via20 6395 15600 (net P1 ))
# Net N1 
 (wire (path BOTTOM 80  7000 15840 6695 15840 6695 15600)
    (net N1 ))
 (wire (path TOP 80  6695 15600 6695 3850 6000 3850
     6000 3840)
    (net N1 ))
   (via via20 6695 15600 (net N1 ))
)
