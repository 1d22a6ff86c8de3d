# A's route is one straight segment between its pads.  B's far pad U4
# stands 60 farther right and 60 higher than U2 does from U1: the copy
# cannot be laid as it is, so it is routed afresh from U3 to U4, straight
# on and then diagonally up onto the pad.  C's pads stand alike, but D's
# pad U7 lies on the straight way: the new route is bent round it.
# Undoing both copies gives the wiring before back byte for byte (undone.w
# is before.w), and check finds no conflict.
write wire before.w
mode copying
edit_pick_copy 300 200
edit_copy 200 600
edit_pick_copy 300 200
edit_copy 200 1000
write wire copied.w
undo
undo
undo
undo
write wire undone.w
check
quit
