(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  4000 5753 4000 17753)
    (net N1 ))
# Net N2 
 (wire (path TOP 100  6000 3753 23000 3753)
    (net N2 ))
# Net N3 
 (wire (path TOP 100  6000 19753 12000 19753 12000 13753)
    (net N3 ))
 (wire (path BOTTOM 100  12000 13753 20000 13753)
    (net N3 ))
 (wire (path TOP 100  20000 13753 23000 13753 23000 17753)
    (net N3 ))
   (via via_round_30 12000 13753 (net N3 ))
   (via via_round_30 20000 13753 (net N3 ))
)
