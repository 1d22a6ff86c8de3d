# Two nets cross the board through a channel that holds one wire, and both
# run in it.  A clean pass tries to let one of them take the channel and to
# route the other again with no conflict; the other has no clean way, so
# the take-over does not stand: both keep their ways through the channel,
# still in conflict, and nothing is left unrouted.  The clean-up after the
# pass only straightens A's staircase (its two corners at the pads flip
# into one run along the channel's line, of the same length).
check
clean 1
check
write wire out.w
quit
