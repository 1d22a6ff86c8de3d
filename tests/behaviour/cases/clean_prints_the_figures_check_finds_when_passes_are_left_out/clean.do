# The pads of U1 stand 8 apart, closer than the clearance, as the pads of
# a fine-pitch part do.  A's wire ends along the first pad of the row, 10
# from the pad of C beside it where 17 is asked, and no end on that pad
# comes clear of C's: the user's editor holds that end as a track of its
# own, one conflict (the oracle finds it too).
# The clean pass lays A again the same way, so the second pass is left
# out, and the figures the first prints are the ones the command ends on:
# they count that conflict, as the check after them does.
clean 2
check
write wires out.w
quit
