# Two rows of six pads 20 mil apart, 60 mil between the rows, on a board of
# four routing layers, each pad on a net of its own to a header beyond its
# row.  A via of 24 mil does not fit beside every pad: the outer side of
# each row takes a straight escape at every other pad, and the pads between
# them cannot go straight on either side (a neighbour's via blocks the
# outer side, the other row the inner one).  Fanout bends the escapes of
# two of them through the channel between the rows to a via beside the
# part; the other four are left for the router.
fanout
check
write wire fanned.w
quit
