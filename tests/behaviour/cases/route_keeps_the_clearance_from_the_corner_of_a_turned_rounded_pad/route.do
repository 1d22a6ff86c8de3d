# A rounded pad (a polygon of many sides) of a part on the back turned 225
# degrees, standing a fraction of a unit off the grid: net A's wire runs
# from P1 to P2 round C1, past the tip of C1-1 (the wall east of C1 stands
# 411 um from C1-2's tip, where a wire needs 450).  The pad's pieces are
# turned and cut by truncation, up to two units short of its copper: the
# wire keeps the clearance from the copper's tip as the check measures it,
# and the check counts nothing.
route 1
check
write wire routed.w
quit
