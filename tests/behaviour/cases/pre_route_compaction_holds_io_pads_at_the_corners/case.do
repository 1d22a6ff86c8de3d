# The pads ending two rows at a corner keep clear of each other as the
# design shrinks.  At the south-west corner the south row's first pad and
# the west column's first pad stand beside each other: each keeps to both
# sides, coming up to the other.  At the north-west corner the west
# column's last pad and the north row's first pad, far apart, close up
# into the corner the same way.  At the north-east corner the north row's
# last pad stands over the east column's last one: it keeps to the east
# side too, where it is.  At the south-east corner the east column's first
# pad reaches down into the south row: it keeps to the south side too,
# where it is, while the south row's last pad moves along its side.
pre_route_compaction (design_size variable)
write placement compacted.pl
route 10
check
quit
