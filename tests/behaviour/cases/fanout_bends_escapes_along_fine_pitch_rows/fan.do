# Two rows of six pads 20 mil apart, 60 mil between the rows, on a board of
# four routing layers, each pad on a net of its own to a header beyond its
# row.  A via of 24 mil does not fit beside every pad: the outer side of
# each row takes a straight escape at every other pad, and the pads between
# them cannot go straight on either side (a neighbour's via blocks the
# outer side, the other row the inner one).  On a board of more than two
# routing layers each pad's via is where the search from the pad finds it
# cheapest, round its neighbours' vias and through the channel between the
# rows: eleven pads are fanned, one is left for the router.
fanout
check
write wire fanned.w
quit
