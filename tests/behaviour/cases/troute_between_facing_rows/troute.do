# Two parts face each other across the chip, each with two rows of six
# pads.  Six nets join the facing rows; A and B, and D and E, swap places
# on the way across.  troute cuts the global paths, orders and inserts the
# pieces, and its completion routes what the sweep left: D and E pass each
# other on the second layer, A and B keep to the first and go round the
# far pads.  Every connection is made, nothing conflicts, and the status
# report shows the troute passes' figures.
cb_groute 2
troute
check
report status troute.rpt
sh grep "^| Troute\|Completion" troute.rpt
write wire rows.w
quit
