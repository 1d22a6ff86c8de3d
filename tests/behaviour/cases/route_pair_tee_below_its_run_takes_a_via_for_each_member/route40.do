# The tee of route_pair_tee_takes_a_via_for_each_member turned over: J2
# below the J1-J3 run, beyond a keepout on the top layer.  The fat wire
# changes layer right below the run, where the members would have to put
# their vias staggered along the branch; instead each member takes its via
# at its own junction.  Spread apart, N1's via would meet P1's run: the two
# 40 mil vias stand on the strict grid about the tee, P1's up and right of
# the tee, N1's down and left.  (Before, the staggered member vias found no
# room and P1 went round by J3 on its own, over 600 mil from N1.)
route 1
check
write wire below40.w
write session below40.ses
quit
