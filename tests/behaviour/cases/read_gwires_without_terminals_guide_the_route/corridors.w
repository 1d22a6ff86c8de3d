(wiring
 (resolution mil 10)
 (wire (path TOP 100 1500 1500 8500 1500) (net N2))
)
(gwiring
 (resolution mil 10)
# N1's way runs up over the board's top instead of straight across; the
# rectangles name no terminal.
  (gwire (net N1)
    (gpath (layer TOP) 600 1500 4000 1500 8500 8500 8500 8500 4000))
# N2's rectangle touches neither of its pins.
  (gwire (net N2)
    (gpath (layer BOTTOM) 200 5000 500 5000 600))
)
