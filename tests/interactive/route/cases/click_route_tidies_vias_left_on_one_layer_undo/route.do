# N1 runs on from U2 by U3 to U7 through a via that joins TOP to TOP
# only; N2 alike from U5 by U6 to U8.  A route clicked from U1 and closed
# on U2 tidies N1: its via goes and the two wires that met at it become
# one wire with a bend there.
# A route begun from U4 and aborted tidies N2 alike.  Undoing gives each
# via back (undone.w is before.w).
write wire before.w
edit_pick 200 200
edit_irt_pt 400 200
edit_irt_pt 600 200
write wire closed.w
edit_pick 200 800
edit_irt_pt 400 800
edit_abort
write wire aborted.w
undo
undo
undo
undo
undo
undo
write wire undone.w
