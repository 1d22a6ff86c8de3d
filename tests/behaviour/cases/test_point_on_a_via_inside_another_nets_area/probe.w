(wiring
  (resolution mil 10)
  (wire (rect BOTTOM 3000 2000 5000 4000) (net B))
  (test_points
    (point 4000 3000 back (net A))
  )
)
