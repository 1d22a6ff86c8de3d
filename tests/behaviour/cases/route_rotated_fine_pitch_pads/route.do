# A row of leads at 0.8 pitch turned 45 degrees: with the clearance there is
# room to leave each lead only from inside its rotated outline, near its
# tip. The five wires must leave their leads without touching the
# neighbours, and the check finds no conflict.
route 3
clean 1
check
write wire routed.w
quit
