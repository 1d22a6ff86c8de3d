# A row of leads at 0.8 pitch turned 45 degrees: with the clearance there is
# room to leave each lead only from inside its rotated outline, near its
# tip. The five wires must leave their leads without touching the
# neighbours.  The pieces of a turned lead leave its corners bare; the
# router meets the lead's sides too, so it keeps its clearance from the
# corners the check measures (it once laid D's wire 151 from a corner of
# U1-5 where 180 is asked): the check finds no conflict.
route 3
clean 1
check
write wire routed.w
quit
