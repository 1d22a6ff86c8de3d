# A wall of keepouts crosses the board with one gap of 30 mil, room for a
# 10 mil wire at the 8 mil clearance of the board's rule.  Another net far
# from the gap keeps 30 mil: the router must keep from the keepouts the
# clearance the rules give the routed net, not the largest of the design,
# so that the wire goes through the gap and the check finds it clean.
spaceroute 2
check
report status status.txt
write wire routed.w
quit
