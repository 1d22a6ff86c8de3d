# The pads of U1 stand 8 apart, closer than the clearance, as the pads of
# a fine-pitch part do, and the wires run into them along their length.
# A's wire ends on the last pad of the row: its copper inside the pad is
# 10 from the pad of C where 12 is asked, all along the pad, so drawing
# the end back along the wire clears nothing.  The pad is wider than the
# wire, and nothing stands on its far side: the stretch moves across the
# pad by 2, away from C's pad, its corner below the pad with it, and the
# check after no longer counts it.  C's wire ends on the middle pad, 10
# from the pads on both sides: moved either way it would come nearer the
# other, so it stays, and its two conflicts are left.
check
shove
check
write wire shoved.w
quit
