# U1's edges are drawn 100 wide, so its copper reaches 50 past its corners,
# to y 550.  The straight line of N passes 100 above it where 200 is asked.
# The router keeps its clearance from the whole pad: the wire steps out to
# pass exactly 200 off, at y 850, and the check finds nothing.
route 3
check
write wires rim.w
quit
