# The soft-pin blocks with a keep-out of the design on M1 across U1's right
# edge, from y 500 to 580, where pins B, E and F would go.  A run in mode
# fast routes nothing before the rounds, so the keep-out is zoned for them:
# B keeps its clearance of 5 above it (y 585 to 595 on U1).  F, whose net
# faces the top (U2) and the right (U4), becomes two pins joined by a fixed
# wire: one on the top edge, and one on the right edge, which wants y 540
# there and goes above B instead (y 600 to 610); E goes above that.
define (image BLK (pin_assignment (macro_type soft)))
pin_optimization (mode fast)
write pin_placement a.pin
quit
