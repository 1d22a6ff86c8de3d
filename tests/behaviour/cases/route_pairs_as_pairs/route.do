# Two pairs leave a connector on the top layer and end on bottom-layer pads
# 400 mil lower: each pair is routed as one fat wire and split into its
# members at the pair's pitch, a member via on either side of the fat via.
# Between them a column of pins stands too close for the whole pair: each
# pair narrows to its neck values there, centred between two of the pins.
# The clean passes route a ripped member again with its partner, as a
# pair, so the members stay beside each other.
route 5
clean 2
check
write wire pairs.w
quit
