# Pins A and B stand 50 inside cell U1's keepout; A's wire leaves west and
# B's east, both through the keepout.  A may leave only to the left: with
# -cut_by_clearance the image is cut with A's copy run out to the left edge
# of the keepout, and A's wire is clear; B only gets the opening round
# itself, and its wire still crosses the keepout.  With -nocutout as well
# nothing is cut and both wires cross it.
check
quit
