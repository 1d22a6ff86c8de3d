# Rounded-rectangle pads of parts on the back turned 225 and 45 degrees,
# drawn as polygons finer than the design's resolution.  Beside three of
# them a wire of another net passes 149.78, 149.82 and 149.88 from the pad
# where 150 is asked: each is too close, though the router's pieces of the
# pads, turned and cut to whole units, stand 150 from it.  The fourth wire
# passes C1's other pad at 150.28 and is clear of it.
check
report conflicts conflicts.txt
quit
