(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
   (wire (rect BOTTOM 6000 2000 7000 4000)
    (net B )
    (type route)
   )
 (test_points
  (point 6500 3000 back (net B ))
 )
)
