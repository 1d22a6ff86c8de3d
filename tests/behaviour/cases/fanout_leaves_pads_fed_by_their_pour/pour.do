# GND has a plane on GNDP and a pour on TOP under U-1 only.  U-1 is fed by
# the pour already: the fanout makes no attempt on it and puts no via
# beside it; U-2 and U-3 each get an escape to a via of the plane
# (Attempts 2 Successes 2 Failures 0).  The route then joins the three
# pads (no unrouted, no conflict, as the oracle finds too).
fanout (pin_type power)
check
write wire after.w
route 5
check
write wire routed.w
quit
