# Cell U1 is an L: its outline of six edges has a notch over its right half,
# whose floor lies 35 above pin A.  The pin's wire leaves north through the
# keepout.  To the edge of the keepout group's box the pin would run east
# (nearer than its bottom, in the south-east quarter); to the outline it
# runs north to the notch's floor, the nearest edge, and the wire is clear.
# Run again with cutting_to_comp_outline off, the channel runs east and the
# wire still crosses the keepout.
check
cut_keepout to_edge all
check
quit
