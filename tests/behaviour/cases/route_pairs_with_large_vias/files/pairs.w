(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net P1 
 (wire (path BOTTOM 80  27000 6800 20500 6800)
    (net P1 ))
 (wire (path BOTTOM 80  19500 6800 3980 6800 3980 9960)
    (net P1 ))
 (wire (path TOP 80  3980 9960 3980 10800 3000 10800)
    (net P1 ))
 (wire (path BOTTOM 60  20500 6800 20260 6560 19740 6560
     19500 6800)
    (net P1 ))
   (via via26 3980 9960 (net P1 ))
# Net N1 
 (wire (path BOTTOM 80  27000 6480 20500 6480)
    (net N1 ))
 (wire (path BOTTOM 80  19500 6480 3660 6480 3660 10280)
    (net N1 ))
 (wire (path TOP 80  3660 10280 3660 10480 3000 10480)
    (net N1 ))
 (wire (path BOTTOM 60  20500 6480 20420 6400 19580 6400
     19500 6480)
    (net N1 ))
   (via via26 3660 10280 (net N1 ))
# Net P2 
 (wire (path BOTTOM 80  27000 5520 20500 5520)
    (net P2 ))
 (wire (path BOTTOM 80  19500 5520 3980 5520)
    (net P2 ))
 (wire (path TOP 80  3980 5520 3980 9520 3000 9520)
    (net P2 ))
 (wire (path BOTTOM 60  20500 5520 20260 5280 19740 5280
     19500 5520)
    (net P2 ))
   (via via26 3980 5520 (net P2 ))
# Net N2 
 (wire (path BOTTOM 80  27000 5200 20500 5200)
    (net N2 ))
 (wire (path BOTTOM 80  19500 5200 3660 5200)
    (net N2 ))
 (wire (path TOP 80  3660 5200 3660 9200 3000 9200)
    (net N2 ))
 (wire (path BOTTOM 60  20500 5200 20420 5120 19580 5120
     19500 5200)
    (net N2 ))
   (via via26 3660 5200 (net N2 ))
)
