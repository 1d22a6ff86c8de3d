# SIG1 joins R1-2 to U1-2 and U1-2 to U1-1, the latter a from-to 20 wide.
# R1-2 to U1-2 is closed by clicks at the net's width.  Picked again at
# R1-2, which has no connection left of its own, the route does not take
# the from-to over: it would route it 10 wide from R1-2 (before, it did).
# The from-to stays as it was, and edit_finish has nothing to finish.
edit_pick 540 500
edit_irt_pt 800 500
edit_irt_pt 800 775
edit_irt_pt 1150 775
write wire closed.w
edit_pick 540 500
report unconnections refused.rpt
edit_finish
write wire refused.w
sh cmp closed.w refused.w
undo
undo
undo
undo
undo
write wire undone.w
report unconnections undone.rpt
# Closed by clicks on U1-1 from R1-2, the route would stand for the
# from-to or for the route to U1-2.  With that route protected and the
# from-to needing its own width, the click is refused with why, and the
# route stays as drawn (before, the route closed and the net was joined
# twice over).
edit_pick 540 500
edit_irt_pt 800 500
edit_irt_pt 800 775
edit_irt_pt 1150 775
protect net SIG1
edit_pick 540 500
edit_irt_pt 540 400
edit_irt_pt 1250 400
edit_irt_pt 1250 825
write wire drawn.w
edit_irt_pt 1150 825
write wire refused_close.w
sh cmp drawn.w refused_close.w
# Unprotected, the route to U1-2 gives way to the new one; undo brings
# it back in its place.
unprotect net SIG1
write wire unprotected.w
edit_irt_pt 1150 825
write wire rerouted.w
report unconnections rerouted.rpt
undo
write wire rerouted_undone.w
sh cmp unprotected.w rerouted_undone.w
