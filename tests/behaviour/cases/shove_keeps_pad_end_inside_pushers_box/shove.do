# Net B's wire runs 15 mil above A's (clearance 8 plus two half widths:
# 18).  Pushed north it must go round A's box (582..818 x 482..518), and
# its west end lies inside that box, on B's own small pad at 590,515 that
# clears A.  The end stays on the pad and the wire leaves it northward:
# up to y = 518, along the box's top, down at x = 818.
check
shove
check
write wire pushed.w
quit
