(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 100  2000 3000 4000 3000)
    (net A ))
   (via via20 4000 3000 (net A )
    (attr test))
   (wire (rect BOTTOM 5000 4500 7000 5500)
    (net B )
    (type route)
   )
 (test_points
  (point 4000 3000 back (net A ))
  (point 6000 5000 back (net B ))
  (point 8000 4000 front (net B ) (type protect))
 )
)
