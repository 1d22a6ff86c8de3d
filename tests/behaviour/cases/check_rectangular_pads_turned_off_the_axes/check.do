# A rectangular pad turned 135 degrees on the front and 45 on the back is
# cut into pieces inside its slanted sides; a wire of another net passes
# 170 from its outermost corner where 200 is asked.  The corner is copper:
# both wires are too close.
check
report conflicts conflicts.txt
quit
