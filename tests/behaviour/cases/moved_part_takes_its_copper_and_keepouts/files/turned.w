(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
 (wire (rect TOP 8950 9000 9050 9800)
    (net N1 )
    (type route))
   (via via_round_30 8700 11000 (rotate 90) (net N2 )
    (type route))
)
