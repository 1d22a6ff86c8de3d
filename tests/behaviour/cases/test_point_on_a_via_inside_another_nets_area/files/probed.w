(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 100  2000 3000 4000 3000)
    (net A ))
   (via via20 4000 3000 (net A )
    (attr test))
   (wire (rect BOTTOM 3000 2000 5000 4000)
    (net B )
    (type route)
   )
 (test_points
  (point 4000 3000 back (net A ))
 )
)
