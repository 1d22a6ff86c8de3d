(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
 (wire (rect M1 4000 3950 6000 4050)
    (net N1 )
    (type route))
 (wire (rect M1 12000 3950 14000 4050)
    (net N1 )
    (type route))
   (via via_round_30 5000 4000 (net N1 )
    (type route))
   (via via_round_30 13000 4000 (net N1 )
    (type route))
)
