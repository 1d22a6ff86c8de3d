# Five leads 248.92 by 1524 um at a pitch of 497.84 um, on a part turned
# 135 degrees: the row runs from south-east to north-west and each lead
# points north-east, away from the part.  N1 runs from lead 2 to a point
# east of the row, N2 from lead 4 to a point north of it.  The first
# routing passes leave the wires too near the neighbouring leads.  The
# search meets the neighbours of a lead it leaves or enters by their
# copper, not by the boxes of the pieces cut inside their slanted sides
# (which both leave the corners bare and close the room between the
# leads), so a way out square to the axes, clear of the neighbours' tips,
# is open: the routing passes end with each wire leaving its lead so, the
# first clean pass changes nothing and the second is left out.  The check
# after counts nothing.
route 5
clean 2
check
write wire cleaned.w
quit
