# A and C run north-east across the board, fixed, 72 mil apart along x:
# 50.9 mil across, where B's centre line needs 18 from each (5 + 8 + 5),
# which leaves it a way 14.9 mil wide between them.  Met as staircases of
# squares, the two wires left no room for the steps of an orthogonal path
# and B stayed unrouted; met by their clearance bands, B steps along the
# channel.
route 5
check
write wire routed.w
quit
