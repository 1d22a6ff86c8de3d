# Block BLK stands as U1 and, turned a quarter, as U3.  Its image says only
# top and left edges; pin A asks for top or right.  After the set-up each
# component has its own copy of the image's options turned to it, and A's
# constraint keeps only the sides its block allows.
define (image BLK (pin_assignment (macro_type soft) (legal_edge top left)))
define (image_pin BLK (pin A) (pin_constraint (allowed_side top right)))
pin_optimization (mode input)
report pin_opt_constraint setup.rpt
# A corner spacing of half the block's shortest side leaves it no room:
# the components' copies of the image's options are made again by every
# run, so what the image says now reaches them.
define (image BLK (pin_assignment (corner_spacing 80)))
pin_optimization (mode input)
# A range that takes the whole side leaves pin B nowhere to go.
define (image BLK (pin_assignment (corner_spacing 10)))
define (instance_pin U1 (pin B) (pin_constraint (side_range_percent 60 50)))
pin_optimization (mode input)
# Options given to a component and its pin are the user's: they stay over
# what the image says (U3's pins keep the image's sides turned to U3, and
# on the one edge left to U3 pin A may go nowhere).
define (instance_pin U1 (pin B) (pin_constraint (allowed_side top)))
define (instance U3 (pin_assignment (legal_edge right)))
pin_optimization (mode input)
report pin_opt_constraint final.rpt
quit
