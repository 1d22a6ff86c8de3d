# The pads ending two rows at a corner keep clear of each other as the
# design shrinks.  At the south-west corner the south row's first pad and
# the west column's first pad stand beside each other: each keeps to both
# sides and stays where it is.  At the north-east corner the north row's
# last pad stands over the east column's last one: it keeps to the east
# side too and moves only with the corner.  The other pads keep to their
# own sides and move along them.
pre_route_compaction (design_size variable)
write placement compacted.pl
route 10
check
quit
