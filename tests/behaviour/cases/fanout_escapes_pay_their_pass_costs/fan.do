# The rows of fanout_bends_escapes_along_fine_pitch_rows, where fanout
# bends two escapes through the channel between the rows.  The fanout
# prices its escapes by its pass's costs, the user's among them: with a
# bend priced at 100, the three bends of either bent escape cost more than
# an escape search may spend, so only the straight escapes are made and the
# six pads between them are left for the router.
cost bend 100
fanout
check
write wire fanned.w
quit
