# A row of leads at 0.8 pitch turned 45 degrees: with the clearance there is
# room to leave each lead only from inside its rotated outline, near its
# tip. The five wires must leave their leads without touching the
# neighbours.  The router keeps its clearance from the pieces of a turned
# lead, which leave its corners bare: the route passes leave D's wire 151
# from a corner of U1-5 where 180 is asked, which the check, measuring the
# corners, finds.  The clean pass, which may make no conflict, leaves D's
# lead straight along its axis past the tips and keeps D on one layer:
# the check after counts nothing.
route 3
clean 1
check
write wire routed.w
quit
