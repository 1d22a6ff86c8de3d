# A net with a pad at each end of a row and a third above the row's
# middle: the global router leaves a run along the row and one down the
# column from the third pad.  Troute cuts both at the tile sides; the
# column's lowest edge pin, on L2, joins the row's edge pin on L1 with an
# L whose corner is a via on the row's line, and the completion routes
# what troute left.  Every connection is made and nothing conflicts.
cb_groute 2
troute
check
report status troute.rpt
sh grep "^| Troute\|Completion" troute.rpt
write wire tee.w
quit
