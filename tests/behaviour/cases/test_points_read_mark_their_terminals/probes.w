(wiring
  (resolution mil 10)
  (test_points
    (point 4000 3000 back (net A))
    (point 8000 4000 front (net B) (type protect))
    (point 6000 1000 front (net A))
    (point 2000 4000 front (net A))
  )
)
