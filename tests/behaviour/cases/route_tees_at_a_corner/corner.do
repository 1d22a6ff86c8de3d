# A protected L-shaped wire joins A1 and B1; C1 lies straight below the
# corner, so the route from C1 ends on the wire exactly at its corner. The
# wire is split there into its two legs: neither may keep a piece of no
# length (a doubled point in the written path).
route 1
write wire out.w
quit
