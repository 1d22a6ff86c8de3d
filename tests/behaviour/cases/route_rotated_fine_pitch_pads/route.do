# A row of leads at 0.8 pitch turned 45 degrees: with the clearance there is
# room to leave each lead only from inside its rotated outline, near its
# tip. The five wires must leave their leads without touching the
# neighbours.  The router keeps its clearance from the pieces of a turned
# lead, which reach its corners at either side too: no wire passes a corner
# too close (D's passed 151 from a corner of U1-5 where 180 is asked, when
# the pieces stopped a slab short of it), and the check, which measures the
# corners, finds no conflict.
route 3
clean 1
check
write wire routed.w
quit
