# The tee of route_pair_tee_takes_a_via_for_each_member with 48 mil vias:
# each member takes a via at its junction, but spread apart, or on the
# strict grid about the tee, a via still comes too close to the partner's
# run or branch beside it.  Each via then steps straight away from its
# partner's run and branch until it clears them, and the two move apart
# until they stand a via pitch apart on either axis: P1's up and left of
# its junction, N1's down and right of its own.  (Before, the tee found no
# room for the vias and N1 went round by J3 on its own, over 600 mil from
# P1.)
route 1
check
write wire tee48.w
write session tee48.ses
quit
