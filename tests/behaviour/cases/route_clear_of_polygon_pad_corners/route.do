# Each connection's straight line passes a pad of another net 100 off its
# copper where 200 is asked: N1 the wide corner of U1's slanted side (at
# y 1250), N2 the rim U2's edges are drawn with (the copper reaches 50 past
# its corners, to y -3450).  The router keeps its clearance from the whole
# pad: each wire steps out to pass exactly 200 off (N1 at y 1550, N2 at
# -3150), and the check finds nothing.
route 3
check
write wires corner.w
quit
