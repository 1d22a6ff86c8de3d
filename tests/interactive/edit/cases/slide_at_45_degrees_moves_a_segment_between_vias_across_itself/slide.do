# C's only segment joins its two vias at y = 250.  Sliding A's north-east
# segment 70 north-west (onto y = x - 60) lays it across C: C moves whole
# with its vias, north (the part of the push across C), by 78 to y = 328,
# where its right via keeps 28 (15 + 8 + 5) from A's top at y = 300 and
# clears A's new segment.  Before, a slide that pushed at 45 degrees met
# a segment between vias with "No available moves."  Each via of C goes
# down to a pad on BOTTOM, so C keeps its wiring through the tidying after
# the move and its pad wires stretch with the vias; undo puts C back.
check
write wire original.w
edit_pick_move 400 200
edit_move 330 270
write wire slid.w
undo
write wire undone.w
redo
check
quit
