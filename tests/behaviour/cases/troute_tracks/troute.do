# Four nets run the length of the board in two rows of global tiles, two
# nets to a row, their pads one above the other at both ends.  The global
# router leaves each a straight run along its row; troute cuts every run
# at the tile sides two tiles in from its pads, orders and spreads the edge
# pins there, puts each net of a row on its own track in the order of its
# pads (the upper pad's net on the upper track, so that no wire crosses),
# inserts the straight wire between the two edge pins of every net, and
# the completion wires the pads to them.  Nothing conflicts and nothing is
# left unrouted.
cb_groute 2
troute
check
report status troute.rpt
sh grep "^| Troute\|Completion" troute.rpt
write wire tracks.w
quit
