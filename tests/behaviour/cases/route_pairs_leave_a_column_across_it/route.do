# A pair leaves a column of two pads and ends on a second such column 1200 mil
# further up.  Out of either end of the column one member would have to
# run past its partner's pad, so the fat wire leaves each column across
# it; and since the members are in the same order at both ends, it leaves
# one column to the east and reaches the other from the west: on one side
# all the way the members would arrive swapped.  The members run beside
# each other at the pair's pitch over nine tenths of their length and never
# cross (routed one by one, they went round the column on either side).
route 5
clean 2
check
write wire pair.w
quit
