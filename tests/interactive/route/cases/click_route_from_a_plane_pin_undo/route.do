# GND's two pads stand in its plane, which joins them: neither has a wire
# of its own.  A pick on a pad of a power net routes after the net's
# wiring (a stub of its own in the plane); undo gives the board back.
write wire original.w
edit_pick 1300 700
edit_irt_pt 1300 1400
edit_irt_pt 1500 1400
write wire routed.w
undo
undo
undo
write wire undone.w
