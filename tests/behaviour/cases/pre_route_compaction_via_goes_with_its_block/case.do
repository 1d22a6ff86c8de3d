# The via of N1 ends a wire that leaves it northwards and nothing touches
# it; U2 stands beside it.  Compacted along y, the via keeps its place
# beside U2, moving with it, and the wire follows both.
check
pre_route_compaction (direction V)
check
report unconnections after.unc
write wire compacted.w
write placement compacted.pl
quit
