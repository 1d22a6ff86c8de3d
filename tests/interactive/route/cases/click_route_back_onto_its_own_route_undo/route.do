# SIG's one connection runs from A at 200 200 to B at 1800 200, unrouted.
write wire before.w
# Three segments from A.
edit_pick 200 200
edit_irt_pt 200 600
edit_irt_pt 1000 600
edit_irt_pt 1000 1000
write wire drawn.w
# A click on the route's own end, just past its last point, is no click
# back onto the route: the route goes on the 3 to it.
edit_irt_pt 1000 1003
write wire at_end.w
# A click on the middle of the second segment cuts the route back to that
# point (before, the route ran back over itself), and the route goes on
# from there to B.
edit_irt_pt 600 600
write wire cut.w
edit_irt_pt 1800 600
edit_irt_pt 1800 200
write wire closed.w
report unconnections closed.rpt
undo
undo
undo
undo
undo
undo
undo
undo
write wire closed_undone.w
sh cmp before.w closed_undone.w
# A click on the pick takes the whole route back: the connection runs from
# A again (before, the route drew a loop back onto A).
edit_pick 200 200
edit_irt_pt 200 600
edit_irt_pt 1000 600
edit_irt_pt 200 200
write wire back_to_pick.w
sh cmp before.w back_to_pick.w
# A click on a via of the route cuts the route back to the via; the route
# goes on from it on the layer it had there.
edit_irt_pt 200 600
edit_irt_pt 200 600
edit_irt_pt 600 600
edit_irt_pt 600 1000
write wire via.w
edit_irt_pt 200 600
write wire via_cut.w
edit_irt_pt 200 1000
write wire via_cut_on.w
undo
undo
write wire via_undone.w
sh cmp via.w via_undone.w
