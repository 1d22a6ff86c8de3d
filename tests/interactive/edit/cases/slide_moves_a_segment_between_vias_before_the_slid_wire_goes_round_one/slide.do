# C's only segment joins its two vias, the lower at (400, 280).  Sliding
# A's middle segment 60 north (to y = 260) lays it over that via: C moves
# whole with its vias north by 8, till the via's pad (radius 15) keeps 8
# from A's new edge at 265 (via at y = 288), and A's segment stays
# straight.  Before, A was first bent round the via as if it could not
# move (up to y = 308) and C was then moved off by the bend, which was
# left round the spot the via had left.  Each via of C goes on to a pad
# on BOTTOM, so C keeps its wiring through the tidying after the move:
# the lower pad wire stretches to y = 288, the upper shortens from 508;
# undo puts C back.
check
write wire original.w
edit_pick_move 300 200
edit_move 300 260
write wire slid.w
undo
write wire undone.w
redo
check
quit
