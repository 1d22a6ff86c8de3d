# A lead 300 by 1300.4 turned 45 degrees: its lowest and highest corners
# stand 565.827 below and above its centre, between the units.  SHORT
# passes the lowest corner 199.973 from it where 200 is asked, and is too
# close; drawn on the nearest unit (565.8) the corner stood 200 from it.
# CLEAR passes the highest corner 200.073 from it and is clear.
check
report conflicts conflicts.txt
quit
