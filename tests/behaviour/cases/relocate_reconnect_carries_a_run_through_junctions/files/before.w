(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  5800 5000 6200 5000)
    (net N1 ))
 (wire (path TOP 100  6200 5000 6200 5600)
    (net N1 ))
 (wire (path TOP 100  6200 5000 7000 5000)
    (net N1 ))
 (wire (path BOTTOM 100  6200 5600 6200 2000 9200 2000)
    (net N1 ))
   (via via_round_30 6200 5600 (net N1 ))
# Net N2 
 (wire (path TOP 100  4200 5000 3800 5000 3800 4500
     3000 4500 3000 1200 10800 1200 10800 2000)
    (net N2 ))
)
