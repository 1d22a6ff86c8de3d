# Four nets run the length of the board in two rows of global tiles, two
# nets to a row, their pads one above the other at both ends.  The global
# router leaves each a straight run along its row; troute cuts every run
# at the tile sides two tiles in from its pads, orders and spreads the edge
# pins there, pulls each net's edge pins into line with its pads (so the
# upper pad's net stays on the upper track and no wire crosses), keeps each
# run on the track its pins fix, and inserts every piece straight: between
# the two edge pins and from each edge pin into its pad.  The pieces are
# joined through their corner points into one straight wire per net, and
# the completion finds nothing left to route.  Nothing conflicts.
cb_groute 2
troute
check
report status troute.rpt
sh grep "^| Troute\|Completion" troute.rpt
write wire tracks.w
quit
