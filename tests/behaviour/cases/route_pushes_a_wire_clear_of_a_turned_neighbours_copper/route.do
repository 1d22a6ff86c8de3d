# Two leads 1475 by 300 um of a part turned 45 degrees, 500 apart, and net
# A's wire from lead 1 to P1, which runs too near lead 2's corner.  The
# route pass lays A again off lead 1 straight south, 88 um from lead 2's
# copper where the clearance is 150: the pass measures lead 2 by its
# pieces and trims the wire at lead 1's box, so only the user's check sees
# it.  The push at the end of the last pass works from that check's list
# and bends the wire round lead 2; the check after counts nothing.
route 1
check
write wire routed.w
# The given wire again (given.w holds it), cleaned: the clean pass, which
# may make no conflict, lays it again clear of lead 2; the check after
# counts nothing.
delete all wires (no_confirm)
read wire given.w
check
clean 1
check
write wire cleaned.w
quit
