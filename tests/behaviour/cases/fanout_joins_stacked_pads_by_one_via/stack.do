# S and T, parts on the two sides of the board, have pads of net A on the
# same point: the fanout joins them by one via standing in both pads (the
# rule lets a through via stand in a pad), with no escape wire, and the
# route keeps it.  E and W lie so too, but such a via would meet net D's
# wire on IN1 under them; F and G of net B lie apart, and the pads of H
# and K take no via: each of these pads gets an escape of its own.
fanout
write wire fanned.w
route 2
write wire routed.w
quit
