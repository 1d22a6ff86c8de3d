# The valve's oval pads are turned within the image (pin 4 by 54 degrees).
# On U1, placed as drawn, and on U2, on the back turned 45 degrees, a corner
# of a wire of another net stands 495.7 from pin 4 where 508 is asked: both
# are too close, each to the two segments that meet there.  On the mirrored
# part the pad's own turn runs the other way round.
check
report conflicts conflicts.txt
quit
