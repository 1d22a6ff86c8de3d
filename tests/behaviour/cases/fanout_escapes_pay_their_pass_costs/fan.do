# The rows of fanout_bends_escapes_along_fine_pitch_rows, where fanout
# bends two escapes through the channel between the rows.  The escape
# searches pay the costs the user gives: with a bend priced at 100 they
# give up on the bent escapes, so only the straight escapes are made and
# the six pads between them are left for the router (the user's costs used
# to reach only the routing after the fanout).
cost bend 100
fanout
check
write wire fanned.w
quit
