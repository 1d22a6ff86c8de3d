# Net A's wire runs between its two small pads 5 mil below B's segment
# (its copper and the pads' to 505, the segment's from 510; clearance 8).
# The segment is B's only shape between two junctions, each joining it to
# a wire north to a pin and a wire round to a pin beside.  Shoved, the
# segment goes north whole with both junctions, 13 to y = 518 (505 + 8 +
# 5): the wires north end there, the wires beside take a step from their
# old line up to it, and A stays straight.  Bent instead, the segment
# would take a dogleg over A.
check
shove
check
write wire moved.w
quit
