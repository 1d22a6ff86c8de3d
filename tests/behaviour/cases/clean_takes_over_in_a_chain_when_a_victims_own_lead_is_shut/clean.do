# Two rows of five leads 248.92 by 1524 um at a pitch of 497.84 um, both
# turned 135 degrees, each lead pointing north-east, away from its part.
# N1 runs from U1's middle lead to TP1; its wiring leaves the lead westward
# across the neighbouring leads (in conflict with pins alone).  N3's wire
# lies over the point where the way out along U1-3's axis starts, and goes
# on to U2's middle lead, which it enters clean from the part's inner side.
# N5's wire runs along U2's tips, clear of them, over the point where the
# way out along U2-3's axis starts.  With no conflict allowed those points
# are the only ways out of the two leads.
# The clean pass lifts N3 off U1-3's way out while N1 searches; N3, routed
# again at once, finds its own lead shut by N5, so N5 is lifted in turn:
# N3 leaves U2-3 along its axis round TP1, and N5 is routed again round the
# inner side of U2.  The check after counts nothing.
check
clean 1
check
write wire cleaned.w
quit
