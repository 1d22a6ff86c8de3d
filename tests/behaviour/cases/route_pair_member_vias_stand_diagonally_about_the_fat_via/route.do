# Two pairs leave connectors on the top layer for pads on the bottom layer,
# one straight on, one turning down to pads below the board's middle.  At
# each change of layer the member vias (26 mil, 8 mil clearance) stand on
# the grid of their pitch about the fat via, 32 mil (the pair's pitch, as
# round vias set diagonally need no more) apart both ways: diagonally, each
# on its member's side of both runs, so each member runs on at the pair's
# pitch on either side of its via.
route 5
clean 2
check
write wire pair.w
quit
