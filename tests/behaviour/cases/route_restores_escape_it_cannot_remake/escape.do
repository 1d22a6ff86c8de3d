# U-1 came escaped to a via on F-4, and F's pads close round the pad on
# TOP: no via fits inside them and no wire passes between them, so the pad
# cannot be escaped again.  The route gives the old escape back as it was
# (its wire and via marked fanout, still in conflict with F-4), and A is
# routed from that via on BOTTOM to H-1 under the board: no connection is
# lost.  Undoing the route then gives back the wiring as it was read.
# F stands round U, so the first check also names the two parts' bodies.
check
route 5
write wire routed.w
undo
write wire undone.w
quit
