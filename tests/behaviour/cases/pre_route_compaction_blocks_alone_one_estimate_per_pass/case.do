# With the wiring left where it is, the blocks' room does not change
# between the directions of a pass: each of the two passes runs one global
# route and then compacts V and H from it.  The wires of the blocks follow
# them without a conflict and every connection stays as it was.
report unconnections before.unc
set compact_move_wires off
pre_route_compaction 2
check
report unconnections after.unc
quit
