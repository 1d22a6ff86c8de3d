# A part's bend keepout stands across the straight line between J1 and J2
# on both layers.  It bars corners inside it, not copper: the wire runs
# straight through it on the top layer, as it would through the board's
# own bend keepout, and the check finds nothing there.
route 5
check
write wire out.w
quit
