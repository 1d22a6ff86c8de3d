# Image WEDGE's outline is a triangle: walked round, it gives no top side,
# so block U1 has no side to put its pins on.  The user is told which
# block was left out, and block U2 is still set up: its pin Z has its
# record in the report.
define (image WEDGE (pin_assignment (macro_type soft)))
define (image BLK (pin_assignment (macro_type soft) (legal_edge left)))
pin_optimization (mode input)
report pin_opt_constraint blocks.rpt
quit
