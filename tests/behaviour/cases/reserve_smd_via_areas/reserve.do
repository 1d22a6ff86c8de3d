# Q1 has four rows of four pads: an area beside each.  T1's eight pads lie
# on two layers and S1's top row has only three pads: S1 gets only the area
# below its bottom row.  The areas hold no copper: the check finds nothing
# and the wiring written holds no via of theirs.
reserve smd_via
check
write wire reserved.w
quit
