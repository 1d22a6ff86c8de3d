# Pins A and B of cell U1 stand in the north-east quarter of its keepout,
# A above B, both nearer its top than its right edge; A's wire leaves north,
# B's east, and each crosses the keepout.  To the edge, A's channel runs
# north; B's would run north too, over A, which is on another net, so it
# runs east.  Both wires are then clear.
check
cut_keepout to_edge (up_layer_number 0) all
check
quit
