# U8, a quad flat part of three long pads a side, is turned 135 degrees
# on a board with a plane layer, so the pad in the middle of each row
# escapes along its own slanted long axis.  Its first via site stands at
# the wire width (equal to the clearance here) beyond the pad's tip, and
# rounding the slanted site to whole units left the via a fraction of a
# micrometre short of the clearance from the pad's exact outline: the
# fanout's own test against the router's pad pieces let it stand, and the
# check then counted it.  Every escape still finds its via, a micrometre
# further out, and the check finds nothing.
fanout
check
write wire turned_qfp.w
quit
