# A's top runs east at y = 200 between two slanted legs; C comes down at
# x = 300 and ends at 215,262, above A's north-east leg.  Sliding A's top up
# to y = 250 lengthens both legs and brings the top 12 from C.  The box of
# what moved (the legs' new pieces and the top, 200..400 x 200..250, grown
# by the 18 that the two wires keep) holds C's end, so C cannot go round
# that box; it follows A's new shape instead: along the top 18 above it
# and down the north-east leg 18 beside it to its old line, keeping its
# end, clear of conflicts.
check
edit_pick_move 300 200
edit_move 300 250
write wire slid.w
check
quit
