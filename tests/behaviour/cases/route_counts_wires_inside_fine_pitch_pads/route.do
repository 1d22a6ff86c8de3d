# Pads 270 wide stand 430 apart in a row, 160 from each other where pads
# may come to 50.  The wire of 200 that joins the first two runs across
# the second pad to its centre: its end lies inside that pad, 195 from
# the third pad where 340 is asked, and no end on the second pad comes
# clear of the third.  The route's checks let the pad stand
# for that copper and stop after the first pass, but the figures the pass
# and the command end on are the check's after it, as the oracle counts
# the written wires: one conflict.
route 3
check
write wire routed.w
quit
