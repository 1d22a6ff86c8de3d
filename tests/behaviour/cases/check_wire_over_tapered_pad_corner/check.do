# The taper pad's pieces cover its slanted sides, reaching a little past
# its wide corners.  U1 stands at 0 degrees, U2 at 180: the wires of B and D
# pass 150 from a wide corner where 200 is asked: both are conflicts.  C and
# E pass far off and are none.
# U3's edges are drawn 100 wide, so its copper reaches 50 past its corners,
# and its pieces cover that rim with square corners: F passes 230 from a
# corner, 180 from the copper, a conflict; G passes 260 from the other, 210
# from the copper, none, however near the pieces' square corners come.
check
report conflicts conflicts.txt
# A route pass leaves the three where the do file drew them; the figures it
# ends on are measured as the user's check measures, and the check after it
# finds them again.
route 1
check
quit
