# A pair of three pins a side: J1 and J3 at either end of the board, J2
# at its top edge, reachable only from below.  Pass 1 routes J1-J2 as a
# pair, up under J2; the pair's connection to J3 then meets that wiring
# as fat wiring of its own and tees into it at its corner.  The members
# are cut there: the outer member goes on from a junction point on the top
# layer; the inner one would cross its partner's wiring there, so it goes
# down through a member via, passes under its partner on the bottom layer
# and comes back up beside it, and both run to J3 at the pair's gap.
# (Before, the second connection ran into the pair's wiring as two other
# nets: routed alone, pass 1 ended with a crossing, and the clean passes
# left the members 66 mil apart under J2.)
route 5
clean 2
check
write wire star.w
write session star.ses
quit
