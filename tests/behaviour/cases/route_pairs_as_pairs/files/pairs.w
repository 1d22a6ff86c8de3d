(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net P1 
 (wire (path BOTTOM 80  27000 6800 3320 6800 3320 10180)
    (net P1 ))
 (wire (path TOP 80  3320 10180 3320 10800 3000 10800)
    (net P1 ))
   (via via20 3320 10180 (net P1 ))
# Net N1 
 (wire (path BOTTOM 80  3000 10180 3000 6480 27000 6480)
    (net N1 ))
 (wire (path TOP 80  3000 10480 3000 10180)
    (net N1 ))
   (via via20 3000 10180 (net N1 ))
# Net P2 
 (wire (path BOTTOM 80  27000 5520 3320 5520)
    (net P2 ))
 (wire (path TOP 80  3320 5520 3320 9520 3000 9520)
    (net P2 ))
   (via via20 3320 5520 (net P2 ))
# Net N2 
 (wire (path BOTTOM 80  3000 5200 27000 5200)
    (net N2 ))
 (wire (path TOP 80  3000 9200 3000 5200)
    (net N2 ))
   (via via20 3000 5200 (net N2 ))
)
