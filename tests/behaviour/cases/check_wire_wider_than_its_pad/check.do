# A wire twice as wide as the square pad it ends on sticks out past the pad
# on every side: 100 from the pad of another net, where 150 is asked, though
# the two pads keep 200.  What sticks out is copper and is checked.
check
report conflicts conflicts.txt
quit
