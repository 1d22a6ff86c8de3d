# Every pad of U, H and J is fanned to a through via.  H and J lie under
# the board, so the route reaches them on TOP at their escape vias: their
# escapes (wire and via marked fanout) stay through the route and the clean
# pass, whose rip-ups take the routing beyond a via and leave the pad its
# escape.  U's vias, joined on TOP only, go at the end of the pass.
fanout
route 5
clean 1
check
write wire routed.w
quit
