# A part turned -25 degrees with a via in its image: the via's exact centre
# is (6137.488, 1330.878), finer than the design's resolution.  ABOVE and
# RIGHT pass it on the back 0.08 and 0.09 inside the clearance of 200 asked;
# cut to whole units toward zero, the via stood a unit short on each axis
# and both wires were clear.  LEFT passes its other side at 200.19 and is
# clear.
check
report conflicts conflicts.txt
quit
