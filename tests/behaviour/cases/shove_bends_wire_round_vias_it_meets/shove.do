# Net A's wire runs 5 mil from B's via (clearance 8).  B's via cannot move
# north past F's via, and A pushed south as a whole would run into C's via:
# the wire goes round B's via on the south and, meeting C's via there, round
# that one too, each 8 clear: down x = 672, along y = 442, up x = 728.
check
shove
check
write wire bent.w
quit
