# One layer; each keepout runs across the whole board.  The round keepout
# opens a corridor through its rectangular window, the path keepout defined
# here a round window, the filled keepout a round window round
# BLOCK_WINDOW's wire.  The wires across the round and the path keepout
# outside their windows conflict, the one inside the round window does
# not.  The route goes through each window: WALL_KEEPOUT moves into the
# round one; ROUND_KEEPOUT's pads cannot reach the corridor past A1's and
# B1's, and its wire stays in conflict.
define (wire_keepout WALL (path TOP 100 1200 -100 1200 700) (window (circle TOP 160 1200 300)))
check
route 3
check
write wire routed.w
write session routed.ses
quit
