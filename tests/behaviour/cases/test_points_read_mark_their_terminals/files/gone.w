(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
   (wire (rect BOTTOM 5000 4500 7000 5500)
    (net B )
    (type route)
   )
 (test_points
  (point 6000 5000 back (net B ))
 )
)
