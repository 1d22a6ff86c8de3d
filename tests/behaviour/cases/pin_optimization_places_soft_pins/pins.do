# Block BLK is soft; U1 has cells above (U2), right (U4), below (U5) and
# left (U6) of it, U3 is BLK turned a quarter right of U4.  The pins start
# inside the block; each goes to the edge that faces its net, centred on
# its partner where the edge allows, its centre on the 5 mil wire grid, no
# two on one edge overlapping.  F's net faces the top (U2) and the right
# (U4): F becomes two pins, the second a new copy in U1 and in BLK joined
# to the first by a fixed wire; each copy goes to the edge that faces it.
# The pins of U3 go back into image BLK turned back, so a.pin holds the
# pins of U1 (the first BLK placed).
define (image BLK (pin_assignment (macro_type soft)))
pin_optimization (mode fast)
write pin_placement a.pin
read pin_placement a.pin
write pin_placement b.pin
quit
