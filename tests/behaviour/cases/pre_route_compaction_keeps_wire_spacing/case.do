# U5 sits 570 mil below the wire of N3 that crosses the board.  With the
# spacing threshold above that distance the two keep their spacing and
# move as one; the second run (packed.do), with a threshold below it,
# packs the wire towards U5 as far as its routing room allows.  Neither
# adds a conflict or changes a connection.
report unconnections before.unc
set maintain_wire_spacing_threshold 600
pre_route_compaction (direction V)
check
report unconnections kept.unc
write wire kept.w
quit
