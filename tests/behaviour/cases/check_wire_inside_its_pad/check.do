# Wires of 250 end in the middle of pads 300 wide, so their copper stays
# inside the pads, 125 from the pad beside them where 150 is asked: U1-2 of
# the same part, J2-1 of another part.  Copper inside a pad is still copper:
# both are conflicts, though the pads themselves are not measured against
# each other.  U2's two pads share the net E: its wire is no conflict.  The
# wire joining U3-1 and U3-1@1 lies wholly inside those two pads, 125 from
# U3-2 of the net G: a conflict as well.
check
report conflicts conflicts.txt
quit
