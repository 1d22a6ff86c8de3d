# A's top runs east at y = 200 between two slanted legs; C comes down at
# x = 300 and ends at 215,262, above A's north-east leg.  Sliding A's top up
# to y = 250 lengthens both legs and brings the top 12 from C.  C follows
# A's new shape: along the top 18 (the two wires' spacing) above it and
# down the north-east leg 18 beside it to its old line, keeping its end,
# clear of conflicts.  Round the box of what moved (the legs' new pieces
# and the top, 200..400 x 200..250, grown by 18) it could not go: that
# box holds C's end.
check
edit_pick_move 300 200
edit_move 300 250
write wire slid.w
check
quit
