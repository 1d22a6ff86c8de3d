# Net A's wire runs 5 mil below B's top segment, which joins B's two vias,
# and over both vias' pads (clearance 8).  Shoved, the segment goes north
# whole with both vias, 13 to y = 528, the most the pads need
# (505 + 8 - 500); B's bottom wires follow their vias and A stays straight.
# Moved one by one, each via would have bent the segment into a dogleg.
# The pads' two conflicts go with that move: the pass tries them no more,
# and counts neither as failed.
check
shove
check
write wire moved.w
quit
