# The via of A ends a wire that leaves it northwards and nothing touches
# it.  Behind it lies only the small part S1, which is no block: it sets
# no limit across the axis, so the via goes with the block U1 beside it
# and the wire still reaches U2.
pre_route_compaction (design_size variable) (direction V) (conduit_enlargement 100)
check
report unconnections rest.unc
write wire rest.w
write placement rest.pl
quit
