# The board routed, then compacted to a size of its own: the blocks close
# in only as far as their placement outlines and the place rules' spacing
# let them, so the check meets no component overlapping another, no
# conflict and every connection routed, as before.
route 10
clean 1
check
report unconnections before.unc
pre_route_compaction (design_size variable)
check
report unconnections after.unc
write placement compacted.pl
quit
