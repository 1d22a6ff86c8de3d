(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  4600 5000 3000 5000 3000 7000)
    (net N1 )
    (type route))
 (wire (path TOP 100  3000 7000 2000 7000 1500 7000
     1000 6500)
    (net N1 )
    (type route))
   (via via_round_30 3000 7000 (net N1 )
    (type route)
    (attr test))
# Net N2 
 (wire (path BOTTOM 120  5400 5000 9000 5000)
    (net N2 ))
   (wire (rect TOP 0 0 500 500)
    (net N2 )
    (type fix)
   )
)
