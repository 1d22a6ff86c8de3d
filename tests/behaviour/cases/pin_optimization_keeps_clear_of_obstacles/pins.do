# The blocks of the soft-pin case with one more cell, U7, standing across
# U1's right edge where pin B would go: its pins Z (y 560), Y (580) and W
# (540) on M1 hold their places, and B keeps its clearance of 5 from them:
# it takes the gap below W, centred at y 525 on the grid.  Pin F, wired to
# U4 at y 540 and to U2 above, becomes two pins: one on the top edge, and
# one on the right edge, which finds it taken at y 540 and goes above U7
# (y 590 to 600), below pin E.
define (image BLK (pin_assignment (macro_type soft)))
pin_optimization (mode fast)
write pin_placement a.pin
quit
