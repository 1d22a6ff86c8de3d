# SIG1 closed by clicks, then picked again at its first pad: no connection
# is left there, and the route branches off the pad after the wire already
# on it (before, the pick said no wires were attached).  Undo takes the
# branch back click by click to the closed route.
edit_pick 540 500
edit_irt_pt 800 500
edit_irt_pt 800 775
edit_irt_pt 1150 775
write wire closed.w
edit_pick 540 500
edit_irt_pt 540 300
edit_irt_pt 700 300
write wire branch.w
undo
undo
undo
write wire undone.w
# From the pad at the other end: the wire there is turned to start at the
# picked pad while the branch is drawn; undo turns it back.
edit_pick 1150 775
edit_irt_pt 1150 950
write wire far_branch.w
undo
undo
write wire far_undone.w
# An aborted branch takes away only what it drew, not the wire it
# branched off.
edit_pick 540 500
edit_irt_pt 540 300
edit_irt_pt 700 300
edit_abort
write wire aborted.w
