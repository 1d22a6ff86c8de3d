# VIN's only plane is a pour on BOT that reaches none of its pads: its
# refill is dropped, and the wires on TOP leave two islands, P1-P2 and
# P3-P4.  No pour stands for either island, so the net owes one connection
# between them, which the pass routes, not one for each island to a pour
# it cannot reach.  The session read back owes what the run ended on.
report unconnections before.rpt
route 1
report unconnections after.rpt
write session routed.ses
quit
