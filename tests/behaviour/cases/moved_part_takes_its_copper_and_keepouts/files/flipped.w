(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
 (wire (rect BOTTOM 5200 4950 6000 5050)
    (net N1 )
    (type route))
   (via via_round_30 4000 5300 (net N2 )
    (type route))
)
