# The row of leads turned 45 degrees, cut into triangles and trapezoids
# that keep their 45-degree edges, routed with diagonal routing on: each
# wire must end on the copper of its lead, near a tip, and the check finds
# no conflict.
set diagonal_mode always
route 3
clean 1
check
write wire routed.w
quit
