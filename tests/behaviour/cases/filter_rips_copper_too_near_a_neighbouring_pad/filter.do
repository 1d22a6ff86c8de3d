# Wires of 250 end in pads 300 wide, 400 from the pad of another net: their
# copper inside the pad stays 125 from that pad where 150 is asked.  The push
# at the end of the first pass draws the ends of A and C back inside J1 and
# K1 by 25, still on their pads, and C's stub inside K1, too near K2, goes:
# both stay routed and clear.  F's wire ends inside M1 short of that pad and
# clear of it; only its last wire, from there on to M1's middle, comes too
# near: that wire goes and F stays routed.  E, clean, stays.  Undo brings
# all of it back as it was.
check
filter 2
report unconnections
write wires filter.w
undo
check
write wires undone.w
quit
