(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net P1 
 (wire (path TOP 80  26000 11200 26000 11120 4000 11120
     4000 11200)
    (net P1 ))
# Net N1 
 (wire (path TOP 80  26000 10720 26000 10800 4000 10800
     4000 10720)
    (net N1 ))
# Net P2 
 (wire (path TOP 80  26000 9280 26000 9200 4000 9200
     4000 9280)
    (net P2 ))
# Net N2 
 (wire (path TOP 80  26000 8800 26000 8880 4000 8880
     4000 8800)
    (net N2 ))
# Net G1 
 (wire (path TOP 80  4000 7840 3520 7840 3520 12160
     4000 12160)
    (net G1 ))
)
