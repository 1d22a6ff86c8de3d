# N1's routed stub from U2 to U3, and N2's from U5 to U6, run round a
# loop that crosses itself.  A route clicked from U1 and closed on U2
# leaves N1 tidied: the stub is written with its loop cut out at the
# crossing.  A route begun from U4 and aborted tidies N2 alike.  Undoing
# gives each net's wiring back, loop and all (undone.w is before.w).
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
