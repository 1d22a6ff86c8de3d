# Three pads stand in a column on the west side, far apart.  Compacted
# along y, two pads of one side keep no more than the minimum channel
# between them: the routing beside the column runs past the pads, not
# between them, so the room there is not held for tracks.  The column
# takes its share of the spread by that alone (pads 130.2 apart, where
# the tracks' room would keep 149.2), and the design routes whole.
pre_route_compaction (design_size variable) (direction V)
write placement compacted.pl
route 10
check
quit
