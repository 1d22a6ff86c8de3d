# A via no wire reaches inside an area of its net that the wiring draws on
# B.Cu ties that area to the GND plane: it stays, and the area is joined to
# the plane through it, as the copper joins them: the two pads are the
# connections still to make, as the oracle counts them too.  SIG, a net
# of no plane, has its via in its own area too: the two are one copper, and
# the pad's join to them is the one connection left.
check
write wires area.w
quit
