# Three of the five nets come wired.  Each compaction command in turn moves
# the blocks and the wiring with them: after each the check finds no
# conflict and the same two connections are open as before (the check ends
# the undo history, so each run starts where the last one left the board);
# the board left by the last one still routes to completion.
report unconnections read.unc
define (align_component U1 U2 (direction vertical))
pre_route_compaction 2 (direction VH)
check
report unconnections fixed.unc
forget align_component U1 (direction all)
pre_route_compaction (design_size variable) (direction HV) (conduit_enlargement 10)
check
report unconnections variable.unc
pre_route_compaction (design_size variable) (x_change 10 percent) (direction H)
check
report unconnections wider.unc
write wire wider.w
route 10
check
quit
