# A diagonal wire of net A runs over the pad of net B.  The short way round
# the pad (up its left side and over its top) comes too close to the wire
# of C, and the long way to the wire of E.  Shoving bends A the short way,
# which pushes C up and left round A's new corner, which pushes D round C's:
# each ends exactly the clearance from the wire that pushed it.
check
shove
check
write wire pushed.w
quit
