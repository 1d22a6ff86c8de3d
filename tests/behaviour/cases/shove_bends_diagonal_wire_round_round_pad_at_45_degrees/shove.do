# Net B's wire runs at 45 degrees from Q1 to Q2, 28 mil from the centre of
# A's round pin P1 (diameter 40): its copper comes 3 mil from the pad,
# where 8 are asked.  Shoved off the pad, it goes round P1's clearance box
# (467..533 on both axes: 8 + 5 + 20 from the centre) with the box's
# corner cut at 45 degrees (19 along each side, so the slanted side keeps
# the 33 from the centre): from the bottom side at 507,467 to 514,467, up
# the slanted side to 533,486, on to 533,493 where it meets its old line.
# Round the square corner at 533,467 it would pass 5 mil from C's small
# pad at 545,455 and step round that pad as well.
check
shove
check
write wire moved.w
quit
