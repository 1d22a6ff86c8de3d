# Block U1's keepouts cover the whole block on M1 and M2, its pins
# included.  Pin optimisation cuts them open along the edges where soft pin
# A may go before it places A, so the route from A to U2-Z gets in and out
# of the block: no connection is left unrouted and nothing conflicts.
define (image BLK (pin_assignment (macro_type soft)))
pin_optimization (mode fast)
route 3
check
quit
