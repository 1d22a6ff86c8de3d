(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 100  2000 3000 4000 3000)
    (net A ))
   (via via20 4000 3000 (net A )
    (attr test))
   (wire (rect BOTTOM 6000 2000 7000 4000)
    (net B )
    (type route)
   )
 (test_points
  (point 4000 3000 back (net A ) (type protect))
  (point 8000 3000 front (net A ) (type route))
  (point 6500 3000 back (net B ))
 )
)
