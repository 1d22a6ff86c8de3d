# The pin-optimisation rule report, first with nothing defined, then with
# a soft image assignment (SOIC8), a hard image whose constrained pin is
# left out with it (CONN2), an image with a constrained pin but no
# assignment (R0805: the short image line, its all-sides percentage range
# copied to every side) and a component's assignment with a pin of its own.
report pin_opt_constraint none.rpt
define (image SOIC8 (pin_assignment (num_pins 3) (legal_edge top left) (pin_spacing 20) (pin_layer (top TOP) (left BOTTOM))))
define (image CONN2 (pin_assignment (macro_type hard)))
define (image_pin CONN2 (pin 1) (pin_constraint (type bus)))
define (image_pin R0805 (pin 1) (pin_constraint (allowed_side top) (side_range_percent 10 20)))
define (instance U1 (pin_assignment (macro_type soft)))
define (instance_pin U1 (pin 2) (pin_constraint (type supply) (must_side right)))
report pin_opt_constraint rules.rpt
quit
