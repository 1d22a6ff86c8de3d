# U1 and U2 are L-shaped and stand interlocked: their boxes overlap, their
# outlines stay clear of each other.  They are no overlap group: no
# overlap.rpt, no question, and the placement check finds no overlap after
# the move either.
pre_route_compaction (design_size variable) (direction H)
write placement compacted.pl
quit
