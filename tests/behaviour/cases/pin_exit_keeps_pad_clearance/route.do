# SIG's pin S1 stands in a ring of other nets' pads 700 um apart: a
# 500 um wire fits between two of them only 100 um from each, where
# the board asks 250.  The run off the pin keeps that clearance, so
# the connection stays unrouted rather than laid too close.
route 3
check
write wire routed.w
quit
