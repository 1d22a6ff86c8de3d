# The pads on the periphery keep to the sides they serve while the design
# shrinks: in the vertical step the north pads move with the top side and
# the south pads stay; in the horizontal step the west pad stays with its
# side.  The pads ending the rows close up into the corners they share:
# the west pad, alone on its side, comes down to stand above the first
# south pad, and that pad and the first north pad come over to stand
# beside it.  The summary counts the pads apart from the blocks, and the
# compacted design routes whole.
pre_route_compaction (design_size variable)
route 10
check
quit
