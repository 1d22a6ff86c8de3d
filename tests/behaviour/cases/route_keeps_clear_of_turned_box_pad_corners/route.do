# Two leads 300 by 1300.4, one on a part turned 30 degrees, one on a part
# turned -40; A and B each run past a lead's wide corner.  The router cuts
# a turned lead into slabs inside its slanted sides, which leave that
# corner bare for 200 um: a straight wire would pass 45 um from the
# copper where 200 is asked, and the pieces would not see it.  Both wires
# go round the corners clear of them: the check finds no conflict
# (nor does a reader of the written wiring).
route 10
check
report conflicts conflicts.txt
write wire routed.w
quit
