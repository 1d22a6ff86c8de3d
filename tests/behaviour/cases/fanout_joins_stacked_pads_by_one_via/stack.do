# S and T, parts on the two sides of the board, have pads of net A on the
# same point: the fanout joins them by one via standing in both pads (the
# rule lets a through via stand in a pad), with no escape wire, and the
# route keeps it.  F and G of net B lie apart, and the pads of H and K take
# no via: each of their pads gets an escape of its own.
fanout
write wire fanned.w
route 2
write wire routed.w
quit
