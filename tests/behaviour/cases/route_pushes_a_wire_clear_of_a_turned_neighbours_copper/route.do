# Two leads 1475 by 300 um of a part turned 45 degrees, 500 apart, and net
# A's wire from lead 1 to P1, which runs too near lead 2's corner.  The
# route pass lays A again: lead 2 stands beside the lead A leaves, so the
# search meets lead 2 by its copper, not by the pieces cut inside its
# slanted sides (which leave its corner bare), and the wire leaves lead 1
# clear of that corner; the check after counts nothing.
route 1
check
write wire routed.w
# The given wire again (given.w holds it), cleaned: the clean pass, which
# may make no conflict, finds no way between lead 2's corner and C1 that
# keeps the clearance, and the given wire stays.  The push at the end of
# the pass works from the user's check's list, bends the wire round lead 2
# and takes its end along lead 1; the check after counts nothing.
delete all wires (no_confirm)
read wire given.w
check
clean 1
check
write wire cleaned.w
quit
