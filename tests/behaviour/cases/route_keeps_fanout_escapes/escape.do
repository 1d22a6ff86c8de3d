# Every pad of U, H and J is fanned to a through via.  H and J lie under
# the board, so the route reaches them on TOP at their escape vias: the
# escapes meet no other wiring, and they stay through the route's passes
# (their wires and vias marked fanout).  U's vias, joined on TOP only, go
# at the end of the pass.
fanout
route 5
check
write wire routed.w
quit
