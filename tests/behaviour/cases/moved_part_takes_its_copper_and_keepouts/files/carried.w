(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
 (wire (rect TOP 5000 4950 5800 5050)
    (net N1 )
    (type route))
   (via via_round_30 7000 5300 (net N2 )
    (type route))
)
