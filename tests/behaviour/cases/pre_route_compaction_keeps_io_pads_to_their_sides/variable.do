# The pads on the periphery keep to the sides they serve while the design
# shrinks: in the vertical step the north pads move with the top side, the
# south pads stay, and the west pad moves along its side like a block; in
# the horizontal step the west pad stays with its side.  The summary counts
# the pads apart from the blocks, and the compacted design routes whole.
pre_route_compaction (design_size variable)
route 10
check
quit
