# Five leads 248.92 by 1524 um at a pitch of 497.84 um, on a part turned
# 135 degrees: the row runs from south-east to north-west and each lead
# points north-east, away from the part.  N1 runs from lead 2 to a point
# east of the row, N2 from lead 4 to a point north of it.  The routing
# passes leave both wires too near the neighbouring leads.  With no conflict
# allowed, a way out of a lead square to the axes meets the neighbours'
# clearance at once (the maze sees each neighbour by its pieces' boxes), so
# the clean passes leave each lead straight along its axis, past the tips
# by the clearance and half a wire (and clear of its own pieces' boxes
# grown so), then turn away from the part.  The check after counts nothing.
route 5
clean 2
check
write wire cleaned.w
quit
