# Five leads 248.92 by 1524 um at a pitch of 497.84 um, on a part turned
# 135 degrees, each lead pointing north-east, away from the part.  N1 runs
# from the middle lead to TP1 north-east of the row; its wiring leaves the
# lead westward across the neighbouring leads, then round the end of N3's
# wire.  N3's wire runs along the row just past the tips, clear of them,
# over the point where a way out along lead 3's axis starts.  With no
# conflict allowed that point is lead 3's only way out, and N1's wiring is
# in conflict with pins alone, so no wire it meets stands aside for it.
# The clean pass lifts N3's wire off that point while N1 searches: N1
# leaves the lead straight along its axis, and N3 is routed again at once,
# round TP1.  The check after counts nothing.
check
clean 1
check
write wire cleaned.w
quit
