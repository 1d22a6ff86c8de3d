(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N 
 (wire (path TOP 100  10000 4000 10000 3800 11300 3800)
    (net N ))
 (wire (path TOP 100  9718 4524 9718 4500 10500 4500)
    (net N ))
   (via via30 10500 4500 (net N )
    (attr test))
 (test_points
  (point 10500 4500 front (net N ))
 )
)
