# C's only segment joins its two vias at y = 250.  Sliding A's north-east
# segment 70 north-west (onto y = x - 60) lays it across C: C moves whole
# with its vias, north (the part of the push across C), by 78 to y = 328,
# where its right via keeps 28 (15 + 8 + 5) from A's top at y = 300 and
# clears A's new segment.  Before, a slide that pushed at 45 degrees met
# a segment between vias with "No available moves."  C reaches no pin:
# the tidying of the nets the move shoved takes its segment and left via
# away as dangling, and its right via stays where the push left it.
check
edit_pick_move 400 200
edit_move 330 270
write wire slid.w
check
quit
