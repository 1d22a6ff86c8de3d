(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
 (wire (rect TOP 4000 4950 4800 5050)
    (net N1 )
    (type route))
   (via via_round_30 6000 5300 (net N2 )
    (type route))
)
