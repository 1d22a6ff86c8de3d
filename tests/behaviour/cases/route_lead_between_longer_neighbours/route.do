# A lead turned 45 degrees between two longer neighbours, cut into
# triangles and trapezoids: the clearance leaves no room for a wire to
# turn off the lead's axis anywhere along the neighbours, so the only way
# out is a 45-degree wire along the lead from its tip. The wire must start
# on the lead's copper (on its axis, short of the tip at 6530), not where
# the diagonal turns, and the check finds no conflict.
set diagonal_mode always
route 3
clean 1
check
write wire routed.w
quit
