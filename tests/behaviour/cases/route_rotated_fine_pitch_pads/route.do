# A row of leads at 0.8 pitch turned 45 degrees: with the clearance there is
# room to leave each lead only from inside its rotated outline, near its
# tip. The five wires must leave their leads without touching the
# neighbours.  The router keeps its clearance from the pieces of a turned
# lead, which leave its corners bare: D's wire passes 151 from a corner of
# U1-5 where 180 is asked, and the check, which measures the corners, finds
# that one conflict.
route 3
clean 1
check
write wire routed.w
quit
