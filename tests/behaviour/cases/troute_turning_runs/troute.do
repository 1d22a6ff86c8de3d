# Four nets leave one column of pads in the lower left and reach another
# in the upper right, so their global paths run along a row of tiles and
# then turn up a column; two more nets run the height of the board in
# columns of their own, crossing that row.  Troute cuts every run at the
# tile sides, orders and spreads the edge pins of each row and column,
# assigns tracks and inserts what faces straight; the completion joins
# the turns and whatever troute left.  Every connection is made and
# nothing conflicts.
cb_groute 2
troute
check
report status troute.rpt
sh grep "^| Troute\|Completion" troute.rpt
write wire turns.w
quit
