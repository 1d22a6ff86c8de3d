# Two key switches stacked on one spot, one turned -25 degrees and the
# other 155, as a board of switches that fit either way up places them:
# each carries a keepout circle whose exact centre is (4984.693, -2324.400),
# and the router draws both on the nearest unit, (4984.7, -2324.4).  LEFT
# runs 200 from the drawn circles, 199.993 from the exact ones: the router
# keeps clear of the keepouts as it draws them, and so does the check, once
# for neither of the two.  LOW passes under S1's round pad 0.022 inside the
# clearance of 200 from its exact centre (6137.488, 1330.878), exactly at it
# from the centre drawn on the nearest unit: a pad is measured where its
# copper is, one conflict.
check
report conflicts conflicts.txt
quit
