# The board routed to completion and without conflicts, then compacted to
# a size of its own: the check finds no conflict and every connection
# routed, as before.
route 10
clean 1
check
report unconnections before.unc
pre_route_compaction (design_size variable)
check
report unconnections after.unc
quit
