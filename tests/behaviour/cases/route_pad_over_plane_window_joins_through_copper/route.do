# GND's pad U1-1 sits on TOP over a window of GND's plane on PWR; the plane
# reaches the through pin U2-1, so its copper stays and U1-1 owes it one
# connection.  A via dropped beside the pad would stand in the window, on no
# copper: the pass joins U1-1 through copper that reaches the plane, and the
# session read back owes nothing either.
route 5
write wires out.w
write session routed.ses
quit
