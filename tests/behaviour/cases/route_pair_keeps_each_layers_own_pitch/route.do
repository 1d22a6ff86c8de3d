# A pair from a top-layer connector to a bottom-layer one, whose class
# makes its members 10 mil wide on the bottom layer and 8 on top, at a gap
# of 22 on both: the pair's pitch is 32 on the bottom layer and 30 on top.
# The members leave J2 on the bottom layer 32 apart (x 1135 and 1167),
# change layer where the fat wire turns and run on the top layer 30 apart
# (y 1563 and 1533, x 890 and 920, y 415 and 385) to J1.  (Before, the
# members kept the larger pitch on both layers, and ran on top at a gap of
# 24, a mil outside the fat wire the search had cleared there.)
route 5
clean 2
check
write wire widths.w
quit
