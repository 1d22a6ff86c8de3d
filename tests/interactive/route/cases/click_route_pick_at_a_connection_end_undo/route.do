# SIG1 (R1-2 to U1-2) has two routed stubs: one from R1-2 to a bare point
# at (600, 600), one from U1-2 to a bare point at (900, 775); the open
# connection runs from the first point to the second.  A pick on the
# second stub's end there starts a route where that connection ends: the
# first click must keep its far end (the first point), so that edit_finish
# joins the net (before, the click took the far end for the new point and
# the finish could not say where to go).
check
report status before.rpt
sh grep Unconnections before.rpt
write wire before.w
edit_pick 900 775
edit_irt_pt 750 775
edit_finish
write wire finished.w
report status finished.rpt
sh grep Unconnections finished.rpt
undo
undo
undo
write wire undone.w
sh cmp before.w undone.w
# The same with a via at the picked point first (before, the via took the
# picked point away under the route and the next command read it freed),
# a run on the bottom layer and a via back to the top, where the route is
# finished.
edit_pick 900 775
edit_add_via
edit_irt_pt 750 775
edit_add_via
edit_finish
write wire via.w
report status via.rpt
sh grep Unconnections via.rpt
undo
undo
undo
undo
undo
write wire via_undone.w
sh cmp before.w via_undone.w
check
report status after.rpt
sh grep Unconnections after.rpt
