(wiring
  (resolution mil 10)
  (wire (rect BOTTOM 5000 4500 7000 5500) (net B))
  (test_points
    (point 4000 3000 back (net A))
    (point 8000 4000 front (net B) (type protect))
    (point 6000 1000 front (net A))
    (point 2000 4000 front (net A))
    (point 6000 5000 back (net B))
  )
)
