# Each class asks 500 um where the rows' pitch leaves room for 250 um
# between the neighbours of the middle pin. The board's rule lets wires
# narrow at pins: NARROWED leaves its pad at the pad's width and takes its
# class width once clear of the row, without a conflict. CUT_SHORT may
# narrow only 100 um beyond the pad's edge, too little to clear the row:
# its wide part would meet the neighbours. KEPT_WIDE may not narrow at all
# and would keep its width up to the pad, too close to both neighbours.
# Neither is laid too close to the neighbours: both stay unrouted.
route 5
check
report conflicts conflicts.txt
write wire routed.w
quit
