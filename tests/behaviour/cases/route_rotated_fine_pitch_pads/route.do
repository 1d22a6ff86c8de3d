# A row of leads at 0.8 pitch turned 45 degrees: with the clearance there is
# room to leave each lead only from inside its rotated outline, near its
# tip. The five wires must leave their leads without touching the
# neighbours.  The pieces cut inside a turned lead's slanted sides leave
# its corners bare; where a connection leaves or enters a lead, the search
# meets the neighbouring leads by their copper, so no wire is laid within
# the clearance of a corner there.  The second route pass leaves nothing
# in conflict, and the clean pass, which may make no conflict, lays A again
# on two layers: the check after counts nothing.
route 3
clean 1
check
write wire routed.w
quit
