# The rounded pads of C1 (a polygon of many sides on the back, turned 225
# degrees) are cut into a staircase of pieces inside their slanted sides.
# Grown square from each step, the pieces leave notches between the steps:
# net A's wire from P1 to P2 bent in one between C1's pads, 137.2 um from
# C1-2's slanted side where the clearance is 150.  The wire keeps the
# clearance from the slanted copper as the check measures it, and the check
# counts nothing.
route 1
check
write wire routed.w
quit
