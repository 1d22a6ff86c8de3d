# CHAIN joins C1, C2, C3 and C4 in component order.  A route from C1,
# whose connection runs to C2, is closed by clicks on C4: it stands for
# one of the connections on the way from C1 to C4, and the connection to
# C2 runs from C1 again (before, all three stayed, the one to C2 hanging
# from where the route turned).  C3-C4 is the longest, but with the route
# in its place C3 would reach C4 only through C1-C2, which the order gives
# to C1-C2: the route stands for C2-C3.
write wire before.w
edit_pick 500 500
edit_irt_pt 700 450
edit_irt_pt 900 500
write wire closed.w
report unconnections ordered.rpt
undo
undo
undo
write wire undone.w
sh cmp before.w undone.w
report unconnections undone.rpt
redo
redo
redo
write wire redone.w
sh cmp closed.w redone.w
report unconnections redone.rpt
undo
undo
undo
# Without rule checking the order is not asked: the route stands for
# C3-C4.
edit_checking off
edit_pick 500 500
edit_irt_pt 700 450
edit_irt_pt 900 500
report unconnections unordered.rpt
