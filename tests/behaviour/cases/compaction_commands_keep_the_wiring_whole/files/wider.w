(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  677 2745 677 18135)
    (net N1 ))
# Net N2 
 (wire (path TOP 100  2677 745 8300 745)
    (net N2 ))
# Net N3 
 (wire (path TOP 100  2677 20135 3337 20135 3337 7011)
    (net N3 ))
 (wire (path BOTTOM 100  3337 7011 19420 7011)
    (net N3 ))
 (wire (path TOP 100  19420 7011 20189 7011 20189 17621)
    (net N3 ))
   (via via_round_30 3337 7011 (net N3 ))
   (via via_round_30 19420 7011 (net N3 ))
)
