(wiring
  (resolution mil 10)
  (wire (path TOP 100 2000 3000 4000 3000) (net A))
  (via via20 4000 3000 (net A))
  (wire (rect BOTTOM 6000 2000 7000 4000) (net B))
  (test_points
    (point 4000 3000 back (net A) (type protect))
    (point 6500 3000 back (net B))
    (point 8000 3000 front (net A) (type route))
  )
)
