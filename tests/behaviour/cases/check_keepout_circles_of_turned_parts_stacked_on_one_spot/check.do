# Two key switches stacked on one spot, one turned -25 degrees and the
# other 155, as a board of switches that fit either way up places them:
# each carries a keepout circle whose exact centre is (4984.693, -2324.400),
# drawn on the nearest unit at (4984.7, -2324.4).  LEFT runs 200 from the
# drawn circles and 199.993 from the copper: too near each keepout, two
# conflicts, one for each part.  LOW passes under S1's round pad 0.022
# inside the clearance of 200 from its exact centre (6137.488, 1330.878),
# exactly at it from the centre drawn on the nearest unit: one conflict.
check
report conflicts conflicts.txt
quit
