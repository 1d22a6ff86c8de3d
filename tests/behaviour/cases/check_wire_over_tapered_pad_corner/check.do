# The taper pad's slanted sides are covered by pieces that reach a little
# past them; the check measures the outline itself.  U1 stands at 0
# degrees, U2 at 180: the wires of B and D pass 150 from a wide corner where
# 200 is asked: both are conflicts.  C and E pass far off and are none.
# U3's edges are drawn 100 wide, so its copper reaches 50 past its corners:
# F passes 230 from a corner, 180 from the copper, a conflict; G passes 260
# from the other, 210 from the copper, none.
check
report conflicts conflicts.txt
# The router's own check between passes measures the pieces it routes
# with, which cover the corners, so the wires drawn too near them are
# conflicts to it as well.  The figures the route ends on are measured as
# the user's check measures, as the check after it finds.
route 1
check
quit
