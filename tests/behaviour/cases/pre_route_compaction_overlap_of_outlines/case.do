# The pins of U1 and U2 lie well apart, but their outlines overlap: the
# two are reported as one group and move together, keeping their overlap
# as it was, while U3 closes in on them.
pre_route_compaction (design_size variable) (direction H)
write placement compacted.pl
quit
