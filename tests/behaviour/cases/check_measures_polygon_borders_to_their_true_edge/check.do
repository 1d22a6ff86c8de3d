# 200 um is asked.  W's copper area is drawn with a border 250.1 um wide
# (half 125.05): X's wire runs 199.95 um from its true edge, a conflict (the
# border's box, half the width rounded down, stood 200 off and the check
# passed the pair over); Y's wire runs 200.05 um from its other side: no
# conflict.  U1's pad is a polygon with the same border: Z's wire runs
# 200.05 um from its true edge, no conflict (the pad's pieces reach the
# border's true half, not past it on the grid).
check
report conflicts
quit
