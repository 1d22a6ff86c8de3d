# CHAIN joins C1, C2, C3 and C4 in component order through one point at
# 500 750, each pin on a wire of its own from there: the wire to C2 lies on
# the ways of C1-C2 and C2-C3, the wire to C3 on those of C2-C3 and C3-C4.
# SIG's wire runs from R1 to R2.
write wire before.w
report unconnections before.rpt
# A click on SIG's wire away from its ends closes the route there, at a
# point the wire is split at: the route stands for the part from R1 to
# that point (before, the route went on from a bare point over the wire,
# the wire whole under it).
edit_pick 1300 300
edit_irt_pt 1300 150
edit_irt_pt 1600 150
edit_irt_pt 1600 300
write wire teed.w
report unconnections teed.rpt
undo
undo
undo
undo
write wire teed_undone.w
sh cmp before.w teed_undone.w
# From C2, a click on the wire to C3, or on C3 itself, would take away the
# wire to C2 or the one to C3, both on the ways of two ordered connections:
# each is refused, and the route stays as drawn (before, the click on the
# wire went on from a bare point over it).
edit_pick 500 1000
edit_irt_pt 800 1000
write wire drawn.w
edit_irt_pt 800 750
edit_irt_pt 1000 750
write wire refused.w
sh cmp drawn.w refused.w
# Without rule checking the order is not asked: the longer of the two, the
# part of C3's wire up to the click, gives way to the route.
edit_checking off
edit_irt_pt 800 750
write wire unchecked.w
report unconnections unchecked.rpt
undo
write wire unchecked_undone.w
sh cmp drawn.w unchecked_undone.w
