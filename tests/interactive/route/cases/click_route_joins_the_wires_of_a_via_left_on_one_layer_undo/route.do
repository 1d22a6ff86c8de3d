# N1 runs straight down from U2 to U3 through a via that joins TOP to TOP
# only.  A route clicked from U1 and closed on U2 tidies N1: the via
# becomes a point and its two wires one straight wire from U2 to U3.
# N2's via joins TOP to TOP only too, but it is a test point: an aborted
# route from U4 tidies N2 and leaves the via and its two wires.  N3 runs
# alike from W2 to W3, but its second wire is protected: a route clicked
# from W1 to W2 tidies N3, its via becomes a point, and the two wires stay
# two, so that the protected copper does not become part of a wire that is
# not.  Undo gives every via and its wires back (undone.w is before.w);
# redo makes the tidying again (redone.w is routed.w).
write wire before.w
edit_pick 200 200
edit_irt_pt 400 200
edit_irt_pt 600 200
write wire closed.w
edit_pick 200 800
edit_irt_pt 400 800
edit_abort
write wire aborted.w
edit_pick 800 200
edit_irt_pt 1000 200
edit_irt_pt 1200 200
write wire routed.w
undo
undo
undo
undo
undo
undo
undo
undo
undo
write wire undone.w
redo
redo
redo
redo
redo
redo
redo
redo
redo
write wire redone.w
check
