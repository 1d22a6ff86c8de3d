# The same tee with 44 mil vias: spread apart from their junctions, P1's
# via would come too close to N1's run below it.  The vias go on a strict
# grid about the tee instead, half a via pitch either side of it in x and
# y (P1's up and left, N1's down and right); each member's run meets its
# via through a stub from each half, and each branch leaves its via across
# to its line.
route 1
check
write wire tee44.w
write session tee44.ses
quit
