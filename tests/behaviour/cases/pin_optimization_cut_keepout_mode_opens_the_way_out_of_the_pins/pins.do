# Block U1's keepouts cover the whole block on M1 and M2, its pins
# included.  "mode cut_keepout" places no pin: it only cuts the keepout
# from each pin of the block to the nearest outline edge, so that pin A, at
# the top edge where it was read, can be routed to U2-Z.
define (image BLK (pin_assignment (macro_type soft)))
pin_optimization (mode cut_keepout)
route 3
check
quit
