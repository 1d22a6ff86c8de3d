# CHAIN joins C1, C2, C3 and C4 in component order.  C1-C2 is closed by
# clicks; picked again at C1, which has no connection left of its own, the
# route takes over an open connection towards C4, its nearest target.
# C3-C4 is the longer one, but with the route in its place C3 would reach
# C4 only through C1-C2, which the order gives to C1-C2: the route takes
# over C2-C3 instead (before, it took C3-C4).
write wire before.w
edit_pick 500 500
edit_irt_pt 500 1000
write wire closed.w
edit_pick 500 500
report unconnections ordered.rpt
edit_finish
write wire finished.w
undo
undo
write wire closed_again.w
sh cmp closed.w closed_again.w
report unconnections closed_again.rpt
undo
undo
write wire undone.w
sh cmp before.w undone.w
# Without rule checking the order is not asked: the longer C3-C4 goes.
edit_checking off
edit_pick 500 500
edit_irt_pt 500 1000
edit_pick 500 500
report unconnections unordered.rpt
undo
undo
undo
write wire unchecked_undone.w
sh cmp before.w unchecked_undone.w
report unconnections unchecked_undone.rpt
