# A row of leads at 0.8 pitch turned 45 degrees: with the clearance there is
# room to leave each lead only from inside its rotated outline, near its
# tip. The five wires must leave their leads without touching the
# neighbours.  The router keeps its clearance from the pieces of a turned
# lead, which leave its side corners bare (it keeps clear of its tips): B's
# and C's wires pass 86.6 and 86.7 from corners of U1-3 and U1-4 where 180
# is asked, and the check, which measures the corners, finds those two
# conflicts.
route 3
clean 1
check
write wire routed.w
quit
