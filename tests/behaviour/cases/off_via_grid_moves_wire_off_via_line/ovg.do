# N1 runs on the via grid line x = 500 (grid 50) between its two vias,
# 700 long: it blocks every via site along the line, so it moves the
# clearance, 8, off it (to the east here) with a short leg at each via.
# N2's pins are not routed.
off_via_grid
check
write wire moved.w
quit
