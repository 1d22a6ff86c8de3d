# The soft-pin blocks with pin C of U1 asked to become two pins: its net
# lies below U1 only, so the first copy takes the bottom edge and the new
# second copy the other three.  The global wire of N3 in mode all crosses
# only U1's bottom edge, so the second copy is left out of the rounds: it
# is not placed, leaves net N3 with its fixed join to the first, and does
# not go into image BLK (a.pin names C once).  The other copies all have a
# global wire across their edge and are placed.
define (image BLK (pin_assignment (macro_type soft)))
define (instance_pin U1 (pin C) (pin_constraint (num_pins 2)))
pin_optimization (mode all)
report component U1 u1.rpt
write pin_placement a.pin
quit
